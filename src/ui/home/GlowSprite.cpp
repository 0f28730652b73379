#include "home/GlowSprite.h"

#include <algorithm>
#include <cmath>

namespace pelmar {

namespace {

// How much of the pixel at (x, y), whose centre lies inside the circle, is
// inside it, in 256ths: the painter antialiases the circle's edge, which
// matters for glows of a pixel or two. A pixel wholly inside is decided from
// its farthest corner.
int coverage(int x, int y, double middle, double radius)
{
    const double left = x - middle;
    const double top = y - middle;
    const double farX = std::max(std::abs(left), std::abs(left + 1));
    const double farY = std::max(std::abs(top), std::abs(top + 1));
    if (farX * farX + farY * farY <= radius * radius)
        return 256;
    constexpr int samples = 16;
    int inside = 0;
    for (int sy = 0; sy < samples; ++sy) {
        const double py = top + (sy + 0.5) / samples;
        for (int sx = 0; sx < samples; ++sx) {
            const double px = left + (sx + 0.5) / samples;
            inside += px * px + py * py <= radius * radius ? 1 : 0;
        }
    }
    return inside * 256 / (samples * samples);
}

} // namespace

QImage renderGlowSprite(int side, double radius, QColor centre)
{
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    if (sprite.isNull())
        return sprite;
    const QRgb premultiplied = qPremultiply(centre.rgba());
    const int channels[4] = {qAlpha(premultiplied), qRed(premultiplied), qGreen(premultiplied),
                             qBlue(premultiplied)};
    const double middle = side / 2.0;
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(sprite.scanLine(y));
        // Sampled at pixel centres, as the raster engine samples a gradient.
        const double dy = y + 0.5 - middle;
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - middle;
            const double reach = std::sqrt(dx * dx + dy * dy) / radius;
            const int covered = reach >= 1.0 ? 0 : coverage(x, y, middle, radius);
            if (covered == 0) {
                line[x] = 0;
                continue;
            }
            // The strength in 256ths, rounded down like the raster engine's
            // gradient table, so the sprite matches a painted one level for level.
            const int strength = 256 - std::clamp(int(256 * reach), 0, 256);
            int value[4];
            for (int c = 0; c < 4; ++c)
                value[c] = (((channels[c] * strength) >> 8) * covered) >> 8;
            line[x] = qRgba(value[1], value[2], value[3], value[0]);
        }
    }
    return sprite;
}

} // namespace pelmar
