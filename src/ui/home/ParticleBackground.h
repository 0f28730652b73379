#pragma once

#include "home/ParticleSimulation.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

namespace pelmar {

// The animated background of the home screen: 600 drifting particles with
// fading trails, three turning glow rings, twinkling after a while without
// pointer movement, and attraction towards the pointer.
//
// It draws into a persistent image (the trails are what earlier frames leave
// behind) and hands that to the scene graph once per frame. The frame loop
// only runs while the item and its window are on screen: a hidden or
// minimised window costs no CPU.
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

    bool isRunning() const { return m_frameTimer.isActive(); }
    int restartCount() const { return m_restartCount; }
    const ParticleSimulation &simulation() const { return m_simulation; }
    double pixelRatio() const { return m_pixelRatio; }
    QImage canvas() const { return m_canvas; }

    // Draws and advances one frame; the frame timer calls it.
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
    double currentPixelRatio() const;
    void drawRings(QPainter &painter);
    void drawParticles(QPainter &painter, double nowMs);
    const QImage &particleSprite(double deviceRadius, double hue);

    ParticleSimulation m_simulation;
    QImage m_canvas;
    QTimer m_frameTimer;
    QPointer<QQuickWindow> m_window;
    // Pre-rendered particle glows by radius and hue bucket, in device pixels;
    // a gradient per particle per frame is what made drawing expensive.
    QHash<quint32, QImage> m_spriteCache;
    QMetaObject::Connection m_visibilityConnection;
    QMetaObject::Connection m_screenConnection;
    double m_pixelRatio = 1.0;
    int m_restartCount = 0;
    bool m_canvasDirty = false;
};

} // namespace pelmar
