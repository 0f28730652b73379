#pragma once

#include "home/FramePacer.h"
#include "home/ParticleSimulation.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <memory>

namespace pelmar {

// The animated background of the home screen: 600 drifting particles with
// fading trails, three turning glow rings, twinkling after a while without
// pointer movement, and attraction towards the pointer.
//
// It draws into a persistent image (the trails are what earlier frames leave
// behind). Under Qt Quick's software adaptation that one image is painted
// straight into the window's backing store; under the GPU scene graph it is
// uploaded as a texture. The animation steps once per presented frame of the
// window, at most at the display's frame rate, and only while the item and
// its window are on screen: a hidden or minimised window costs no CPU.
// The image the trails are drawn on. A new one is cleared only when the
// first step draws on it: until then a frame paints the clear colour itself,
// so the window's first frame does not wait for five megabytes to be touched
// and filled.
struct TrailCanvas
{
    QImage image;
    bool cleared = false;

    void clear();
};

class ParticleBackground : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(int restartCount READ restartCount NOTIFY restarted)

public:
    static inline const QColor clearColor{0, 4, 40};
    static constexpr double trailAlpha = 0.1;

    explicit ParticleBackground(QQuickItem *parent = nullptr);
    ~ParticleBackground() override;

    bool isRunning() const { return m_running; }
    int restartCount() const { return m_restartCount; }
    const ParticleSimulation &simulation() const { return m_simulation; }
    double pixelRatio() const { return m_pixelRatio; }
    // What the trails are drawn on, as the next frame will show it.
    QImage canvas() const;
    // Steps taken since the item was made.
    quint64 frameCount() const { return m_frameCount; }
    // Whether the canvas goes straight into the backing store (software
    // adaptation) rather than through a texture.
    bool paintsIntoBackingStore() const { return m_paintsIntoBackingStore; }

    // Draws and advances one frame; the window's frame cycle calls it.
    void advanceFrame();

signals:
    void runningChanged();
    void restarted();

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
    void drawRings(QPainter &painter);
    void drawParticles(QPainter &painter, double nowMs);
    const QImage &particleSprite(double deviceRadius, double hue);

    ParticleSimulation m_simulation;
    // Shared with the software render node, which paints this very image
    // (a copy would be a second full-window buffer, and a detach per frame).
    std::shared_ptr<TrailCanvas> m_canvas = std::make_shared<TrailCanvas>();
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
    bool m_canvasDirty = false;
    bool m_running = false;
    bool m_paintsIntoBackingStore = false;
    quint64 m_frameCount = 0;
};

} // namespace pelmar
