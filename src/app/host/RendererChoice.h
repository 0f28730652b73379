#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pelmar {

// Which scene graph draws the window. Qt Quick's software adaptation paints
// with QPainter straight into the window's backing store; on a machine whose
// only OpenGL is a software rasterizer it does the same frames for a fraction
// of the CPU that emulating a GPU costs. A real GPU gets the GPU scene graph.
enum class Renderer { Gpu, Software };

struct RendererChoice
{
    Renderer renderer = Renderer::Software;
    // Why, in a few words, for the log line.
    QString reason;
};

// What a renderer name asks for: "gpu" / "opengl", "software", or "auto" /
// nothing (no renderer: chosen by the machine). Anything else is not valid.
struct RendererRequest
{
    bool valid = true;
    std::optional<Renderer> renderer;
};
RendererRequest parseRendererName(const QString &name);

// True for the OpenGL renderer strings of software rasterizers (llvmpipe,
// softpipe, swrast, the Windows GDI and basic render drivers).
bool isSoftwareRasterizer(const QString &glRenderer);

// The decision itself. `forced` comes from --renderer or PELMAR_RENDERER;
// `qtBackend` is QT_QUICK_BACKEND (Qt's own switch, honoured as it stands);
// `probeGlRenderer` names the OpenGL renderer or returns nothing when no
// OpenGL context can be made. It is only called when nothing forces a choice.
RendererChoice chooseRenderer(std::optional<Renderer> forced, const QString &qtBackend,
                              const std::function<std::optional<QString>()> &probeGlRenderer);

// The real probe: a throw-away OpenGL context on an offscreen surface. On
// Linux without a DRM render node no hardware driver can exist, so it answers
// at once without loading OpenGL at all.
std::optional<QString> probeSystemGlRenderer();

// Decides and applies the choice (QQuickWindow::setGraphicsApi); must run
// after the application object exists and before the first window.
RendererChoice applyRendererChoice(std::optional<Renderer> forced);

} // namespace pelmar
