#include "home/GlowSprite.h"
#include "painted_glow.h"

#include <QTest>

#include <cmath>

using pelmar::renderGlowSprite;
using pelmar::test::largestChannelDifference;
using pelmar::test::paintedGlow;
using pelmar::test::totalAlpha;

class GlowSpriteTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesThePaintedGradient_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("centre");
        QTest::addColumn<int>("tolerance");
        // Particles are at least one pixel across. Below two pixels the
        // painter's circle is a coarse polygon, so its edge pixels differ by
        // a few levels; from two pixels on the two agree to a level or two.
        QTest::newRow("1 px, red") << 1.0 << QColor::fromHslF(0, 1, 0.9f) << 3;
        QTest::newRow("1.5 px, green") << 1.5 << QColor::fromHslF(120 / 360.f, 1, 0.9f) << 6;
        QTest::newRow("2 px, blue") << 2.0 << QColor::fromHslF(240 / 360.f, 1, 0.9f) << 2;
        QTest::newRow("3.25 px, orange") << 3.25 << QColor::fromHslF(30 / 360.f, 1, 0.9f) << 2;
        QTest::newRow("4.75 px, cyan") << 4.75 << QColor::fromHslF(190 / 360.f, 1, 0.9f) << 2;
        QTest::newRow("9.75 px, violet") << 9.75 << QColor::fromHslF(280 / 360.f, 1, 0.9f) << 2;
        QTest::newRow("half strength") << 5.0 << QColor(200, 120, 40, 128) << 2;
    }

    void matchesThePaintedGradient()
    {
        QFETCH(double, radius);
        QFETCH(QColor, centre);
        QFETCH(int, tolerance);
        const int side = int(std::ceil(2 * radius)) + 2;
        const QImage computed = renderGlowSprite(side, radius, centre);
        // Centred in the sprite, as the sprite's glow is.
        const QImage painted = paintedGlow(QSize(side, side), QPointF(side / 2.0, side / 2.0), radius, centre);
        QCOMPARE(computed.size(), painted.size());
        QCOMPARE(computed.format(), QImage::Format_ARGB32_Premultiplied);
        const int difference = largestChannelDifference(computed, painted);
        QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("channels differ by up to %1").arg(difference)));
        // However the edge pixels round, the glow gives off as much light.
        const double light = totalAlpha(computed) / totalAlpha(painted);
        QVERIFY2(std::abs(light - 1.0) < 0.05, qPrintable(QString::number(light)));
    }

    void isStrongestInTheMiddleAndEmptyInTheCorners()
    {
        const QImage sprite = renderGlowSprite(12, 5.0, QColor::fromHslF(200 / 360.f, 1, 0.9f));
        const int middle = qAlpha(sprite.pixel(6, 6));
        QVERIFY2(middle > 200, qPrintable(QString::number(middle)));
        QVERIFY(qAlpha(sprite.pixel(6, 6)) > qAlpha(sprite.pixel(8, 6)));
        QVERIFY(qAlpha(sprite.pixel(8, 6)) > qAlpha(sprite.pixel(10, 6)));
        for (const QPoint corner : {QPoint(0, 0), QPoint(11, 0), QPoint(0, 11), QPoint(11, 11)})
            QCOMPARE(sprite.pixel(corner), QRgb(0));
    }
};

QTEST_GUILESS_MAIN(GlowSpriteTest)
#include "home_glowsprite.moc"
