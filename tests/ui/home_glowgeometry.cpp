// The GPU scene graph draws the home background's glows as coloured
// triangles; they must look like what the canvas paints with gradients.
#include "home/GlowGeometry.h"
#include "painted_glow.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <numbers>

using pelmar::GlowGeometry;
using pelmar::test::largestChannelDifference;
using pelmar::test::paintedGlow;
using pelmar::test::totalAlpha;
using pelmar::test::transparentImage;

namespace {

// Draws the triangles the way a GPU without multisampling does: each pixel
// whose centre lies in a triangle takes the corners' colours interpolated
// there, blended source-over onto what is below. A glow's fan covers each
// pixel once, also on the edges its triangles share.
QImage rasterize(const GlowGeometry &geometry, QSize size)
{
    QImage image = transparentImage(size);
    const auto &v = geometry.vertices();
    const auto &indices = geometry.indices();
    // Per pixel, the centre vertex of the fan that drew it last.
    std::vector<int> drawnBy(size_t(size.width() * size.height()), -1);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int fan = indices[t];
        const QSGGeometry::ColoredPoint2D &a = v.at(indices[t]);
        const QSGGeometry::ColoredPoint2D &b = v.at(indices[t + 1]);
        const QSGGeometry::ColoredPoint2D &c = v.at(indices[t + 2]);
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < 1e-12)
            continue;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(size.width() - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(size.height() - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5;
                const double py = y + 0.5;
                const double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const double wc = 1.0 - wa - wb;
                if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                    continue;
                int &owner = drawnBy[size_t(y * size.width() + x)];
                if (owner == fan)
                    continue;
                owner = fan;
                const auto mix = [&](uchar ca, uchar cb, uchar cc) {
                    return std::clamp(int(std::lround(wa * ca + wb * cb + wc * cc)), 0, 255);
                };
                const int alpha = mix(a.a, b.a, c.a);
                const int red = mix(a.r, b.r, c.r);
                const int green = mix(a.g, b.g, c.g);
                const int blue = mix(a.b, b.b, c.b);
                const QRgb below = image.pixel(x, y);
                const auto over = [alpha](int top, int under) {
                    return std::min(255, top + under * (255 - alpha) / 255);
                };
                image.setPixel(x, y, qRgba(over(red, qRed(below)), over(green, qGreen(below)),
                                           over(blue, qBlue(below)), over(alpha, qAlpha(below))));
            }
        }
    }
    return image;
}

// A ring as the canvas paints it: three quarters of a circle from the
// rotation on, clockwise on the screen, closed by its chord.
QImage paintedRing(QSize size, QPointF centre, double radius, double rotation, QColor colour)
{
    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, Qt::transparent);
    const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const double degrees = rotation * 180.0 / std::numbers::pi;
    QPainterPath arc;
    arc.arcMoveTo(bounds, -degrees);
    arc.arcTo(bounds, -degrees, -270.0);
    arc.closeSubpath();
    painter.fillPath(arc, gradient);
    return image;
}

struct Difference
{
    int largest = 0;
    double lightRatio = 1; // total alpha drawn over total alpha painted
};

Difference compare(const QImage &drawn, const QImage &painted)
{
    return {largestChannelDifference(drawn, painted), totalAlpha(drawn) / totalAlpha(painted)};
}

} // namespace

class GlowGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void glowLooksLikeThePaintedGradient_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");
        // The fan is a twelve-cornered polygon: between corners its falloff
        // ends up to 3.4 % short of the circle, a few levels at full white.
        // A glow three pixels across is mostly edge, which the painter
        // antialiases and the GPU does not: one pixel differs by 11 levels.
        QTest::newRow("1.5 px, full white") << 1.5 << QColor(255, 255, 255) << 12;
        QTest::newRow("3 px, pale pink, 60 %") << 3.0 << QColor::fromHslF(0.95f, 1.0f, 0.9f, 0.6f) << 6;
        QTest::newRow("5 px, pale green") << 5.0 << QColor::fromHslF(0.33f, 1.0f, 0.9f, 1.0f) << 10;
        QTest::newRow("10 px, pale blue, 20 %") << 10.0 << QColor::fromHslF(0.6f, 1.0f, 0.9f, 0.2f) << 3;
    }

    void glowLooksLikeThePaintedGradient()
    {
        QFETCH(double, radius);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);
        const QSize size(32, 32);
        // Off the pixel grid, as particles are.
        const QPointF centre(15.3, 16.6);
        GlowGeometry geometry;
        geometry.addGlow(centre, radius, colour);
        const Difference difference = compare(rasterize(geometry, size), paintedGlow(size, centre, radius, colour));
        QVERIFY2(difference.largest <= tolerance, qPrintable(QString::number(difference.largest)));
        QVERIFY2(std::abs(difference.lightRatio - 1) < 0.08, qPrintable(QString::number(difference.lightRatio)));
    }

    void ringLooksLikeThePaintedArc_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::newRow("from the right") << 0.0;
        QTest::newRow("from below, a quarter turn on") << std::numbers::pi / 2;
        QTest::newRow("from an odd angle") << 4.1;
    }

    // Which three quarters, which way round, and the strength along the
    // chord: all of it shows in the picture.
    void ringLooksLikeThePaintedArc()
    {
        QFETCH(double, rotation);
        const QSize size(240, 240);
        const QPointF centre(120, 120);
        const double radius = 100;
        const QColor colour = QColor::fromHslF(0.55f, 0.7f, 0.6f, 0.1f);
        GlowGeometry geometry;
        geometry.addRing(centre, radius, rotation, colour);
        const Difference difference
            = compare(rasterize(geometry, size), paintedRing(size, centre, radius, rotation, colour));
        // A tenth of a colour: its channels reach 26 levels at most. The
        // chord cuts the gradient at 29 % of that; the painter antialiases
        // that edge, so its pixels differ by up to half of it.
        QVERIFY2(difference.largest <= 4, qPrintable(QString::number(difference.largest)));
        QVERIFY2(std::abs(difference.lightRatio - 1) < 0.03, qPrintable(QString::number(difference.lightRatio)));
    }

    void aStepsGlowsShareOneGeometry()
    {
        GlowGeometry geometry;
        geometry.addRing(QPointF(400, 300), 80, 1.0, QColor::fromHslF(0.1f, 0.7f, 0.6f, 0.1f));
        for (int i = 0; i < 600; ++i)
            geometry.addGlow(QPointF(i, i / 2.0), 1 + i % 5, QColor::fromHslF(float(i % 360) / 360.0f, 1.0f, 0.9f, 1.0f));
        // Sixteen-bit indices: a whole step must stay within their reach.
        QVERIFY(geometry.vertices().size() < 65536);
        QCOMPARE(geometry.indices().size() % 3, size_t(0));
        for (const quint16 index : geometry.indices())
            QVERIFY(index < geometry.vertices().size());

        QSGGeometry target(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedShortType);
        geometry.writeTo(&target);
        QCOMPARE(size_t(target.vertexCount()), geometry.vertices().size());
        QCOMPARE(size_t(target.indexCount()), geometry.indices().size());
        QCOMPARE(target.indexDataAsUShort()[target.indexCount() - 1], geometry.indices().back());
        QCOMPARE(target.vertexDataAsColoredPoint2D()[target.vertexCount() - 1].x, geometry.vertices().back().x);

        geometry.clear();
        QVERIFY(geometry.vertices().empty());
        QVERIFY(geometry.indices().empty());
    }
};

QTEST_MAIN(GlowGeometryTest)
#include "home_glowgeometry.moc"
