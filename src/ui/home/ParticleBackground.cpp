#include "home/ParticleBackground.h"

#include "home/GlowSprite.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGGeometryNode>
#include <QSGOpacityNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QSGTextureProvider>
#include <QSGVertexColorMaterial>
#include <QScreen>
#include <QTouchEvent>

#include <cmath>
#include <numbers>

namespace pelmar {

namespace {

double nowMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

// For frame pacing: never jumps with the wall clock.
double steadyMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed() / 1e6;
}

// Paints the item's canvas straight into the window's backing store with the
// software adaptation's painter: no texture, no second copy of the image.
class CanvasPaintNode : public QSGRenderNode
{
public:
    CanvasPaintNode(QQuickWindow *window, std::shared_ptr<TrailCanvas> canvas)
        : m_window(window)
        , m_canvas(std::move(canvas))
    {
    }

    void setSize(QSizeF size) { m_size = size; }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), m_size); }

    void render(const RenderState *state) override
    {
        if (!m_window || m_canvas->image.isNull())
            return;
        auto *painter = static_cast<QPainter *>(m_window->rendererInterface()->getResource(
            m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        painter->save();
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        if (m_canvas->cleared)
            painter->drawImage(rect(), m_canvas->image);
        else
            painter->fillRect(rect(), ParticleBackground::clearColor);
        painter->restore();
    }

private:
    QPointer<QQuickWindow> m_window;
    std::shared_ptr<TrailCanvas> m_canvas;
    QSizeF m_size;
};

// One step under the GPU scene graph, drawn into the trail layer: the
// layer's last picture faded, then this step's glows. The layer holds only
// light over transparency, with the clear colour shown beneath it: fading
// that light by a tenth is what the canvas's fill with a tenth of the clear
// colour does.
class TrailSceneNode : public QSGNode
{
public:
    TrailSceneNode()
    {
        for (QSGNode *member : std::initializer_list<QSGNode *>{&m_fade, &m_lastFrame, &m_glows})
            member->setFlag(OwnedByParent, false);
        m_fade.setOpacity(1.0 - ParticleBackground::trailAlpha);
        m_fade.appendChildNode(&m_lastFrame);

        m_glowGeometry.setDrawingMode(QSGGeometry::DrawTriangles);
        // New every step.
        m_glowGeometry.setVertexDataPattern(QSGGeometry::StreamPattern);
        m_glowGeometry.setIndexDataPattern(QSGGeometry::StreamPattern);
        m_glows.setGeometry(&m_glowGeometry);
        m_glows.setMaterial(&m_glowMaterial);
        appendChildNode(&m_glows);
    }

    ~TrailSceneNode() override
    {
        // The children are members: take them out before the base class
        // would delete them.
        m_fade.removeAllChildNodes();
        removeAllChildNodes();
    }

    void setRect(const QRectF &rect) { m_lastFrame.setRect(rect); }

    // Null, or not yet made, until the layer's first picture; the step then
    // shows no trails. A texture node without a usable texture must not be
    // in the tree: its material would bind nothing.
    void setLastFrame(QSGTexture *texture)
    {
        if (!texture || texture->textureSize().isEmpty()) {
            if (m_fade.parent())
                removeChildNode(&m_fade);
            return;
        }
        if (texture != m_lastFrame.texture())
            m_lastFrame.setTexture(texture);
        // The whole picture, mapped through the texture's own orientation;
        // the node works its coordinates out again when the size changes.
        m_lastFrame.setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        if (!m_fade.parent())
            prependChildNode(&m_fade);
        m_lastFrame.markDirty(DirtyMaterial);
    }

    void setGlows(const GlowGeometry &glows)
    {
        glows.writeTo(&m_glowGeometry);
        m_glows.markDirty(DirtyGeometry);
    }

private:
    QSGOpacityNode m_fade;
    QSGSimpleTextureNode m_lastFrame;
    QSGGeometry m_glowGeometry{QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0,
                               QSGGeometry::UnsignedShortType};
    QSGVertexColorMaterial m_glowMaterial;
    QSGGeometryNode m_glows;
};

QColor hsla(double hue, double saturation, double lightness, double alpha)
{
    return QColor::fromHslF(float(hue / 360.0), float(saturation), float(lightness),
                            float(std::clamp(alpha, 0.0, 1.0)));
}

double radiansToDegrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// Glow sprites come in radius steps of a quarter device pixel and hue steps
// of two degrees; each is drawn scaled to the particle's exact radius, so
// only the hue is rounded. At the glow's lightness of 90 % a degree moves a
// colour channel by 0.85 of a level, so rounding by at most one degree stays
// below one level, with half the sprites that whole degrees would need.
constexpr double spriteRadiusStep = 0.25;
constexpr int spriteHueStep = 2;
constexpr int spriteHueCount = 360 / spriteHueStep;
// Enough for every hue at every radius of a normal screen; beyond it (a very
// high scale factor) the cache starts over rather than grow without bound.
constexpr qsizetype spriteCacheLimit = 8192;

int spriteRadiusBucket(double deviceRadius)
{
    return std::max(1, int(std::ceil(deviceRadius / spriteRadiusStep)));
}

double spriteRadius(int radiusBucket)
{
    return radiusBucket * spriteRadiusStep;
}

// The sprite's pixels reach one pixel past the glow's edge on every side.
int spriteSide(int radiusBucket)
{
    return int(std::ceil(2 * spriteRadius(radiusBucket))) + 2;
}

} // namespace

void TrailCanvas::clear()
{
    if (cleared || image.isNull())
        return;
    image.fill(ParticleBackground::clearColor);
    cleared = true;
}

QImage ParticleBackground::canvas() const
{
    if (m_canvas->cleared || m_canvas->image.isNull())
        return m_canvas->image;
    QImage cleared(m_canvas->image.size(), m_canvas->image.format());
    cleared.fill(clearColor);
    return cleared;
}

ParticleBackground::ParticleBackground(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    m_pacingTimer.setTimerType(Qt::PreciseTimer);
    m_pacingTimer.setSingleShot(true);
    connect(&m_pacingTimer, &QTimer::timeout, this, &ParticleBackground::stepFromFrameCycle);
}

ParticleBackground::~ParticleBackground()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

double ParticleBackground::currentPixelRatio() const
{
    return m_window ? m_window->effectiveDevicePixelRatio() : 1.0;
}

void ParticleBackground::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        attachToWindow(value.window);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateRunning();
    QQuickItem::itemChange(change, value);
}

void ParticleBackground::attachToWindow(QQuickWindow *window)
{
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_visibilityConnection);
        disconnect(m_screenConnection);
        disconnect(m_frameConnection);
    }
    m_window = window;
    // The renderer is fixed before the first window is made; which one it
    // is can be asked before the scene graph starts.
    const QSGRendererInterface *renderer = window ? window->rendererInterface() : nullptr;
    const bool sceneGraph = renderer && QSGRendererInterface::isApiRhiBased(renderer->graphicsApi());
    if (sceneGraph != m_drawsInSceneGraph) {
        m_drawsInSceneGraph = sceneGraph;
        emit drawsInSceneGraphChanged();
    }
    if (!window)
        return;
    // The background follows the pointer anywhere over the window, also over
    // the cards and buttons drawn above it.
    window->installEventFilter(this);
    m_visibilityConnection = connect(window, &QWindow::visibilityChanged, this,
                                     &ParticleBackground::updateRunning);
    // The frame cycle: one step after each presented frame. frameSwapped may
    // come from a render thread; the step runs on this item's thread.
    m_frameConnection = connect(window, &QQuickWindow::frameSwapped, this,
                                &ParticleBackground::onFrameSwapped, Qt::QueuedConnection);
    m_screenConnection = connect(window, &QWindow::screenChanged, this, [this] {
        updateRunning();
        if (!qFuzzyCompare(currentPixelRatio(), m_pixelRatio))
            restart();
    });
    restart();
}

void ParticleBackground::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        restart();
}

void ParticleBackground::restart()
{
    m_pixelRatio = currentPixelRatio();
    const QSizeF drawingSize = size();
    const QSize pixels = (drawingSize * m_pixelRatio).toSize();
    // Replaced in place: the render node holds the same object.
    m_canvas->cleared = false;
    m_glows.clear();
    if (pixels.isEmpty() || m_drawsInSceneGraph) {
        m_canvas->image = QImage();
    } else {
        m_canvas->image = QImage(pixels, QImage::Format_RGB32);
        m_canvas->image.setDevicePixelRatio(1.0);
    }
    m_spriteCache.clear();
    m_simulation.restart(drawingSize, nowMs());
    ++m_restartCount;
    m_frameDirty = true;
    update();
    emit restarted();
}

void ParticleBackground::updateRunning()
{
    const bool onScreen = isVisible() && m_window && m_window->isVisible()
                          && m_window->visibility() != QWindow::Minimized
                          && m_window->visibility() != QWindow::Hidden;
    if (onScreen == m_running)
        return;
    m_running = onScreen;
    m_pacingTimer.stop();
    if (onScreen) {
        const QScreen *screen = m_window->screen();
        m_pacer.setRefreshRate(screen ? screen->refreshRate() : 0);
        m_pacer.reset();
        // The first step asks for a frame; from then on each presented frame
        // brings the next step.
        stepFromFrameCycle();
    }
    emit runningChanged();
}

void ParticleBackground::onFrameSwapped()
{
    if (!m_running || m_pacingTimer.isActive())
        return;
    const double delay = m_pacer.delayBeforeNextStep(steadyMs());
    if (delay <= 0)
        stepFromFrameCycle();
    else
        m_pacingTimer.start(int(std::ceil(delay)));
}

void ParticleBackground::stepFromFrameCycle()
{
    if (!m_running)
        return;
    m_pacer.stepTaken(steadyMs());
    advanceFrame();
}

bool ParticleBackground::hasArea() const
{
    return !(size() * m_pixelRatio).toSize().isEmpty();
}

void ParticleBackground::advanceFrame()
{
    // A move to a screen with another scale factor re-creates everything,
    // exactly like a resize.
    if (!qFuzzyCompare(currentPixelRatio(), m_pixelRatio))
        restart();
    if (!hasArea())
        return;

    ++m_frameCount;
    const double now = nowMs();
    if (m_drawsInSceneGraph)
        buildGlowsStep(now);
    else
        paintStep(now);
    m_frameDirty = true;
    update();
}

void ParticleBackground::paintStep(double now)
{
    m_canvas->clear();
    QPainter painter(&m_canvas->image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_pixelRatio, m_pixelRatio);
    QColor trail = clearColor;
    trail.setAlphaF(float(trailAlpha));
    painter.fillRect(QRectF(QPointF(0, 0), m_simulation.size()), trail);
    painter.setPen(Qt::NoPen);
    drawRings(painter);
    m_simulation.rotateRings();
    m_simulation.updateParticles(now);
    drawParticles(painter, now);
}

// The same step as paintStep, as triangles for the scene graph; the trail
// layer draws the faded last frame under them.
void ParticleBackground::buildGlowsStep(double now)
{
    m_glows.clear();
    const QSizeF area = m_simulation.size();
    const QPointF centre(area.width() / 2, area.height() / 2);
    for (const GlowRing &ring : m_simulation.rings())
        m_glows.addRing(centre, ring.radius, ring.rotation, hsla(ring.hue, 0.7, 0.6, 0.1));
    m_simulation.rotateRings();
    m_simulation.updateParticles(now);
    for (const Particle &p : m_simulation.particles()) {
        const double opacity = m_simulation.drawOpacity(p, now);
        if (opacity > 0)
            m_glows.addGlow(QPointF(p.x, p.y), p.size, hsla(p.hue, 1.0, 0.9, std::min(opacity, 1.0)));
    }
    // The layer keeps one picture per step, so the trails fade once a step
    // however often the window is drawn in between.
    if (m_trailLayer)
        QMetaObject::invokeMethod(m_trailLayer, "scheduleUpdate");
}

void ParticleBackground::setTrailLayer(QQuickItem *layer)
{
    if (layer == m_trailLayer)
        return;
    m_trailLayer = layer;
    update();
    emit trailLayerChanged();
}

void ParticleBackground::drawRings(QPainter &painter)
{
    const QSizeF area = m_simulation.size();
    const QPointF centre(area.width() / 2, area.height() / 2);
    for (const GlowRing &ring : m_simulation.rings()) {
        QRadialGradient gradient(centre, ring.radius);
        gradient.setColorAt(0, hsla(ring.hue, 0.7, 0.6, 0.1));
        gradient.setColorAt(1, Qt::transparent);
        // Three quarters of a circle, closed by its chord. Screen angles turn
        // clockwise, QPainterPath's turn the other way.
        const QRectF bounds(centre.x() - ring.radius, centre.y() - ring.radius,
                            2 * ring.radius, 2 * ring.radius);
        QPainterPath arc;
        arc.arcMoveTo(bounds, -radiansToDegrees(ring.rotation));
        arc.arcTo(bounds, -radiansToDegrees(ring.rotation), -270.0);
        arc.closeSubpath();
        painter.fillPath(arc, gradient);
    }
}

const QImage &ParticleBackground::particleSprite(double deviceRadius, double hue)
{
    const int radiusBucket = spriteRadiusBucket(deviceRadius);
    const int hueBucket = int(std::lround(hue / spriteHueStep)) % spriteHueCount;
    const quint32 key = quint32(radiusBucket) << 16 | quint32(hueBucket);
    if (const auto found = m_spriteCache.constFind(key); found != m_spriteCache.cend())
        return *found;

    if (m_spriteCache.size() >= spriteCacheLimit)
        m_spriteCache.clear();
    // Full strength here; each particle's own opacity is applied when drawn.
    const QImage sprite = renderGlowSprite(spriteSide(radiusBucket), spriteRadius(radiusBucket),
                                           hsla(hueBucket * spriteHueStep, 1.0, 0.9, 1.0));
    return *m_spriteCache.insert(key, sprite);
}

void ParticleBackground::drawParticles(QPainter &painter, double now)
{
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Particle &p : m_simulation.particles()) {
        const double opacity = m_simulation.drawOpacity(p, now);
        if (opacity <= 0)
            continue;
        const double radius = p.size * m_pixelRatio;
        const QImage &sprite = particleSprite(radius, p.hue);
        const double halfSide = sprite.width() / 2.0 * radius
                                / spriteRadius(spriteRadiusBucket(radius));
        const QRectF target(p.x * m_pixelRatio - halfSide, p.y * m_pixelRatio - halfSide,
                            2 * halfSide, 2 * halfSide);
        painter.setOpacity(std::min(opacity, 1.0));
        painter.drawImage(target, sprite);
    }
    painter.restore();
}

QSGNode *ParticleBackground::updateSceneGraphNode(QSGNode *oldNode)
{
    auto *node = static_cast<TrailSceneNode *>(oldNode);
    if (!node)
        node = new TrailSceneNode;
    node->setRect(boundingRect());
    // Called on the render thread while this thread waits, as the layer's
    // texture provider must be.
    QSGTextureProvider *lastFrame = m_trailLayer ? m_trailLayer->textureProvider() : nullptr;
    node->setLastFrame(lastFrame ? lastFrame->texture() : nullptr);
    if (m_frameDirty) {
        node->setGlows(m_glows);
        m_frameDirty = false;
    }
    return node;
}

QSGNode *ParticleBackground::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (m_drawsInSceneGraph && hasArea())
        return updateSceneGraphNode(oldNode);
    if (m_canvas->image.isNull()) {
        delete oldNode;
        return nullptr;
    }
    // The software adaptation runs on this thread unless a threaded render
    // loop was asked for; only then may its painter read the canvas as is.
    static const bool threadedLoop = qgetenv("QSG_RENDER_LOOP") == "threaded";
    m_paintsIntoBackingStore = !threadedLoop
                               && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (m_paintsIntoBackingStore) {
        auto *node = static_cast<CanvasPaintNode *>(oldNode);
        if (!node)
            node = new CanvasPaintNode(window(), m_canvas);
        node->setSize(size());
        node->markDirty(QSGNode::DirtyMaterial);
        m_frameDirty = false;
        return node;
    }

    auto *node = static_cast<QSGSimpleTextureNode *>(oldNode);
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (m_frameDirty || !node->texture()) {
        m_canvas->clear();
        node->setTexture(window()->createTextureFromImage(m_canvas->image));
        m_frameDirty = false;
    }
    node->setRect(boundingRect());
    return node;
}

bool ParticleBackground::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_simulation.movePointer(mapFromScene(mouse->scenePosition()), nowMs());
        break;
    }
    case QEvent::TouchUpdate: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (!touch->points().isEmpty())
            m_simulation.movePointer(mapFromScene(touch->points().first().scenePosition()),
                                     nowMs());
        break;
    }
    default:
        break;
    }
    return QQuickItem::eventFilter(watched, event);
}

} // namespace pelmar
