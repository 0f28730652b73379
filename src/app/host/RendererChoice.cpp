/*
 * Settles which scene graph Qt Quick uses and tells Qt about it. applyRendererChoice() collects
 * the forced renderer, QT_QUICK_BACKEND and the OpenGL probe, and chooseRenderer() weighs them in
 * that order. The decision gets all its inputs as arguments and reads neither the environment nor
 * OpenGL itself, so it can run with a different probe. Each choice carries a reason, which ends up
 * in the log.
 */
#include "host/RendererChoice.h"

#include "common/Logging.h"

#include <QDir>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace pelmar {

RendererRequest parseRendererName(const QString &name)
{
    const QString lower = name.trimmed().toLower();
    // The defaults of RendererRequest make this a valid request with no renderer, unlike the last
    // return, which marks the name as wrong.
    if (lower.isEmpty() || lower == QLatin1String("auto"))
        return {};
    if (lower == QLatin1String("software"))
        return {true, Renderer::Software};
    if (lower == QLatin1String("gpu") || lower == QLatin1String("opengl"))
        return {true, Renderer::Gpu};
    return {false, std::nullopt};
}

bool isSoftwareRasterizer(const QString &glRenderer)
{
    // Entries have to be in lower case, since they are searched for in a lowered string. A part is
    // enough to match, because drivers add details: "llvmpipe (LLVM ...)" is found by "llvmpipe".
    static const char *const softwareNames[] = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic", "microsoft basic render",
    };
    const QString lower = glRenderer.toLower();
    for (const char *name : softwareNames) {
        if (lower.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

RendererChoice chooseRenderer(std::optional<Renderer> forced, const QString &qtBackend,
                              const std::function<std::optional<QString>()> &probeGlRenderer)
{
    if (forced)
        return {*forced, QStringLiteral("forced")};
    if (!qtBackend.isEmpty()) {
        // Only the exact text "software" counts; another value is reported as Gpu without a probe.
        const bool software = qtBackend == QLatin1String("software");
        return {software ? Renderer::Software : Renderer::Gpu,
                QStringLiteral("QT_QUICK_BACKEND=%1").arg(qtBackend)};
    }
    // A missing probe function counts as no OpenGL and so ends in software.
    const std::optional<QString> glRenderer = probeGlRenderer ? probeGlRenderer() : std::nullopt;
    if (!glRenderer)
        return {Renderer::Software, QStringLiteral("no hardware OpenGL")};
    if (isSoftwareRasterizer(*glRenderer))
        return {Renderer::Software, QStringLiteral("OpenGL is the software rasterizer \"%1\"").arg(*glRenderer)};
    return {Renderer::Gpu, QStringLiteral("OpenGL renderer \"%1\"").arg(*glRenderer)};
}

std::optional<QString> probeSystemGlRenderer()
{
#ifdef Q_OS_LINUX
    // Every hardware OpenGL driver of Linux opens a DRM render node; without
    // one, loading OpenGL only to learn that costs start-up time and memory.
    if (QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty())
        return std::nullopt;
#endif
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    // The surface takes the format the context really got, as makeCurrent() needs the two to be
    // compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return std::nullopt;
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // The text belongs to the driver, so it is copied while the context is still current.
    QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    if (renderer.isEmpty())
        return std::nullopt;
    return renderer;
}

RendererChoice applyRendererChoice(std::optional<Renderer> forced)
{
    // A variable set to nothing reads like an unset one.
    const QString qtBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    const RendererChoice choice = chooseRenderer(forced, qtBackend, probeSystemGlRenderer);
    // Qt's own switch stands as the user set it. Otherwise the GPU choice
    // leaves Qt's default graphics API of the platform in place.
    if (forced || qtBackend.isEmpty()) {
        // Software is set whether it was forced or found by the probe, OpenGL only when forced. On
        // Windows a forced "gpu" thus asks for OpenGL, while a probed GPU keeps the platform's
        // default.
        if (choice.renderer == Renderer::Software)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        else if (forced)
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    qCInfo(lcHost).noquote() << "renderer:"
                             << (choice.renderer == Renderer::Software ? "software" : "gpu") << "-"
                             << choice.reason;
    return choice;
}

} // namespace pelmar
