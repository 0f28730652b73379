// The home screen as the window draws it, under the scene graph this build of
// the test asks for: the GPU scene graph over OpenGL (run on a display; Mesa's
// software rasterizer will do) or, with PELMAR_TEST_SOFTWARE_SCENE_GRAPH, Qt
// Quick's software adaptation.
#include "home_harness.h"

#include "device/sim/SimulatedMousePreset.h"
#include "home/ParticleBackground.h"

#include <QLineF>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::ParticleBackground;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::ScreenHarness;

namespace {

constexpr bool softwareSceneGraph =
#ifdef PELMAR_TEST_SOFTWARE_SCENE_GRAPH
    true;
#else
    false;
#endif

// Mean green level of a vertical strip one pixel wide at `x`, rows y0..y1:
// the glow colour #82d4ff is far greener than the card and the background.
double meanGreen(const QImage &image, int x, int y0, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        sum += qGreen(image.pixel(x, y));
    return sum / (y1 - y0);
}

// Far lighter than the clear colour #000428 in some channel.
bool lit(QRgb pixel)
{
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 80;
}

} // namespace

class HomeRenderingTest : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        QQuickWindow::setGraphicsApi(softwareSceneGraph ? QSGRendererInterface::Software
                                                        : QSGRendererInterface::OpenGL);
    }

private slots:
    void backgroundDrawsThroughTheSceneGraphInUse()
    {
        ScreenHarness ui;
        LOAD_SCREENS(ui);
        auto *background = ui.find<ParticleBackground>(QStringLiteral("particleBackground"));
        QVERIFY(background);
        const QSGRendererInterface::GraphicsApi api = ui.window->rendererInterface()->graphicsApi();
        // Not silently the other renderer: this program exists to test its own.
        QCOMPARE(api, softwareSceneGraph ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
        QTRY_COMPARE(background->paintsIntoBackingStore(), softwareSceneGraph);
        // Under the GPU scene graph nothing is painted or uploaded on the CPU.
        QCOMPARE(background->drawsInSceneGraph(), !softwareSceneGraph);
        QCOMPARE(background->canvas().isNull(), !softwareSceneGraph);

        // What reaches the window is the particles, not the bare gradient.
        const quint64 start = background->frameCount();
        QVERIFY(QTest::qWaitFor([&] { return background->frameCount() >= start + 5; }, 10000));
        const QImage shown = ui.window->grabWindow();
        int lit = 0;
        for (int y = 0; y < shown.height(); y += 4) {
            for (int x = 0; x < shown.width(); x += 4)
                lit += QColor(shown.pixel(x, y)).lightness() > 60 ? 1 : 0;
        }
        QVERIFY2(lit > 50, qPrintable(QString::number(lit)));
    }

    // What earlier steps drew stays behind, fading: light where no particle
    // is now, along the way each one came. A trail drawn upside down or
    // shifted would light places off every particle's way; no trail at all
    // would light none.
    void trailsStayBehindTheParticles()
    {
        ScreenHarness ui;
        LOAD_SCREENS(ui);
        auto *background = ui.find<ParticleBackground>(QStringLiteral("particleBackground"));
        const quint64 start = background->frameCount();
        QVERIFY(QTest::qWaitFor([&] { return background->frameCount() >= start + 40; }, 20000));
        const QImage shown = ui.window->grabWindow();
        const QList<pelmar::Particle> particles = background->simulation().particles();

        // The left part of the window holds no controls; below 200 px it is
        // out of reach of the pointer's pull (the pointer starts at 0, 0),
        // where ways bend. A particle leaving the window comes back at the
        // other side, so its trail ends at one edge and it goes on at the
        // other: the edges are left out.
        const QRect open(12, 200, 300, shown.height() - 260);
        int trail = 0;
        int astray = 0;
        for (int y = open.top(); y <= open.bottom(); ++y) {
            for (int x = open.left(); x <= open.right(); ++x) {
                if (!lit(shown.pixel(x, y)))
                    continue;
                const QPointF at(x + 0.5, y + 0.5);
                bool underAParticle = false;
                bool onAWay = false;
                for (const pelmar::Particle &p : particles) {
                    const QPointF now(p.x, p.y);
                    underAParticle = underAParticle || QLineF(at, now).length() <= p.size + 1.5;
                    // Speeds change by a hundredth a step: the last 25 steps
                    // lie close to a straight line back along the speed.
                    const QPointF back = -25 * QPointF(p.speedX, p.speedY);
                    const double along = std::clamp(QPointF::dotProduct(at - now, back)
                                                        / std::max(QPointF::dotProduct(back, back), 1e-9),
                                                    0.0, 1.0);
                    onAWay = onAWay || QLineF(at, now + along * back).length() <= p.size + 2.5;
                }
                if (underAParticle)
                    continue;
                if (onAWay)
                    ++trail;
                else
                    ++astray;
            }
        }
        QVERIFY2(trail >= 40, qPrintable(QStringLiteral("%1 trail pixels").arg(trail)));
        QVERIFY2(astray <= trail / 10,
                 qPrintable(QStringLiteral("%1 lit pixels off every particle's way, %2 on one").arg(astray).arg(trail)));
    }

    // One step of the animation per presented frame, as a browser's frame
    // callback runs: no frames, no steps.
    void backgroundStepsWithPresentedFrames()
    {
        ScreenHarness ui;
        LOAD_SCREENS(ui);
        auto *background = ui.find<ParticleBackground>(QStringLiteral("particleBackground"));
        std::atomic<int> presented{0};
        QObject::connect(ui.window, &QQuickWindow::frameSwapped, ui.window, [&presented] { ++presented; },
                         Qt::DirectConnection);
        // Frames presented before the count began may still have their step
        // queued (a threaded render loop keeps one in flight): start counting
        // once the count is under way.
        QVERIFY(QTest::qWaitFor([&] { return presented.load() >= 2; }, 10000));
        const quint64 start = background->frameCount();
        const int presentedAtStart = presented.load();
        QVERIFY(QTest::qWaitFor([&] { return background->frameCount() >= start + 30; }, 20000));
        const int steps = int(background->frameCount() - start);
        const int frames = presented.load() - presentedAtStart;
        QVERIFY2(steps <= frames + 1 && steps >= frames - 2,
                 qPrintable(QStringLiteral("%1 steps, %2 frames").arg(steps).arg(frames)));

        ui.window->hide();
        QVERIFY(!background->isRunning());
        const quint64 hiddenAt = background->frameCount();
        QCoreApplication::processEvents();
        QCOMPARE(background->frameCount(), hiddenAt);
    }

    void cardGlowsInsideUnderThePointer()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QTRY_VERIFY(ui.find(QStringLiteral("cardBody")));
        QQuickItem *body = ui.find(QStringLiteral("cardBody"));
        QQuickItem *glow = ui.find(QStringLiteral("cardGlow"));
        QVERIFY(glow);
        QVERIFY(!glow->isVisible());

        const auto strip = [&](const QImage &image, int inset) {
            const QPointF topLeft = body->mapToScene(QPointF(0, 0));
            const int x = int(topLeft.x()) + inset;
            const int y0 = int(topLeft.y() + body->height() * 0.3);
            const int y1 = int(topLeft.y() + body->height() * 0.7);
            return meanGreen(image, x, y0, y1);
        };
        const double edgeBefore = strip(ui.window->grabWindow(), 1);

        QTest::mouseMove(ui.window, body->mapToScene(QPointF(body->width() / 2, body->height() / 2)).toPoint());
        QTRY_VERIFY(glow->isVisible());
        // The card has risen by 5 px when its animation is over.
        QTRY_COMPARE(body->y(), 11.0);
        const QImage hovered = ui.window->grabWindow();
        const double edge = strip(hovered, 1);
        const double inside = strip(hovered, 20);
        QVERIFY2(edge > edgeBefore + 40, qPrintable(QStringLiteral("%1 -> %2").arg(edgeBefore).arg(edge)));
        // An inner glow: strongest at the edge, nearly gone 16 px in.
        QVERIFY2(edge > inside + 40, qPrintable(QStringLiteral("edge %1, 20 px in %2").arg(edge).arg(inside)));
    }
};

QTEST_MAIN(HomeRenderingTest)
#include "home_rendering.moc"
