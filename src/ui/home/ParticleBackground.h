#pragma once

#include "home/FramePacer.h"
#include "home/GlowGeometry.h"
#include "home/ParticleSimulation.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <memory>

namespace pelmar {

// The image the trails are drawn on under the software adaptation. A new one
// is cleared only when the first step draws on it: until then a frame paints
// the clear colour itself, so the window's first frame does not wait for five
// megabytes to be touched and filled.
struct TrailCanvas
{
    QImage image;
    bool cleared = false;

    void clear();
};

// The animated background of the home screen: 600 drifting particles with
// fading trails, three turning glow rings, twinkling after a while without
// pointer movement, and attraction towards the pointer.
//
// The trails are what earlier frames leave behind, faded. Under Qt Quick's
// software adaptation each step paints onto a persistent image, and that one
// image is painted straight into the window's backing store. Under the GPU
// scene graph nothing is painted on the CPU: the item draws the last frame
// (the `trailLayer`'s texture, a recursive ShaderEffectSource of this item),
// faded, and this step's glows as coloured triangles, and the layer keeps the
// result for the next step. The animation steps once per presented frame of
// the window, at most at the display's frame rate, and only while the item
// and its window are on screen: a hidden or minimised window costs no CPU.
class ParticleBackground : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int restartCount READ restartCount NOTIFY restarted)
    Q_PROPERTY(QColor clearColor READ clearColorValue CONSTANT)
    Q_PROPERTY(bool drawsInSceneGraph READ drawsInSceneGraph NOTIFY drawsInSceneGraphChanged)
    Q_PROPERTY(QQuickItem *trailLayer READ trailLayer WRITE setTrailLayer NOTIFY trailLayerChanged)

public:
    static inline const QColor clearColor{0, 4, 40};
    static constexpr double trailAlpha = 0.1;

    explicit ParticleBackground(QQuickItem *parent = nullptr);
    ~ParticleBackground() override;

    QColor clearColorValue() const { return clearColor; }
    bool isRunning() const { return m_running; }
    int restartCount() const { return m_restartCount; }
    const ParticleSimulation &simulation() const { return m_simulation; }
    double pixelRatio() const { return m_pixelRatio; }
    // What the trails are drawn on, as the next frame will show it; null
    // when the scene graph draws them.
    QImage canvas() const;
    // Steps taken since the item was made.
    quint64 frameCount() const { return m_frameCount; }
    // Whether the canvas goes straight into the backing store (software
    // adaptation) rather than through a texture.
    bool paintsIntoBackingStore() const { return m_paintsIntoBackingStore; }
    // Whether the GPU scene graph draws the glows and keeps the trails, with
    // no image painted or uploaded on the CPU.
    bool drawsInSceneGraph() const { return m_drawsInSceneGraph; }
    QQuickItem *trailLayer() const { return m_trailLayer; }
    void setTrailLayer(QQuickItem *layer);

    // Draws and advances one frame; the window's frame cycle calls it.
    void advanceFrame();

signals:
    void runningChanged();
    void restarted();
    void drawsInSceneGraphChanged();
    void trailLayerChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachToWindow(QQuickWindow *window);
    void restart();
    void updateRunning();
    void onFrameSwapped();
    void stepFromFrameCycle();
    double currentPixelRatio() const;
    bool hasArea() const;
    void paintStep(double nowMs);
    void buildGlowsStep(double nowMs);
    void drawRings(QPainter &painter);
    void drawParticles(QPainter &painter, double nowMs);
    QSGNode *updateSceneGraphNode(QSGNode *oldNode);
    const QImage &particleSprite(double deviceRadius, double hue);

    ParticleSimulation m_simulation;
    // Shared with the software render node, which paints this very image
    // (a copy would be a second full-window buffer, and a detach per frame).
    std::shared_ptr<TrailCanvas> m_canvas = std::make_shared<TrailCanvas>();
    // This step's glows, when the scene graph draws them.
    GlowGeometry m_glows;
    QPointer<QQuickItem> m_trailLayer;
    FramePacer m_pacer;
    // Holds a step back until its display frame is due.
    QTimer m_pacingTimer;
    QPointer<QQuickWindow> m_window;
    // Pre-rendered particle glows by radius and hue bucket, in device pixels;
    // a gradient per particle per frame is what made drawing expensive.
    QHash<quint32, QImage> m_spriteCache;
    QMetaObject::Connection m_visibilityConnection;
    QMetaObject::Connection m_screenConnection;
    QMetaObject::Connection m_frameConnection;
    double m_pixelRatio = 1.0;
    int m_restartCount = 0;
    bool m_frameDirty = false;
    bool m_running = false;
    bool m_paintsIntoBackingStore = false;
    bool m_drawsInSceneGraph = false;
    quint64 m_frameCount = 0;
};

} // namespace pelmar
