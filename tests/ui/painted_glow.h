#pragma once
// The home background's glows as a painter draws them, and the measures the
// tests of its faster forms compare against.

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cstdlib>

namespace pelmar::test {

inline QImage transparentImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A radial gradient from `colour` at `centre` to transparent at `radius`,
// filling the circle.
inline QImage paintedGlow(QSize size, QPointF centre, double radius, QColor colour)
{
    QImage image = transparentImage(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, Qt::transparent);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
    return image;
}

inline int largestChannelDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

inline double totalAlpha(const QImage &image)
{
    double total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            total += qAlpha(image.pixel(x, y));
    return total;
}

} // namespace pelmar::test
