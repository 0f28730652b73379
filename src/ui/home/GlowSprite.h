#pragma once

#include <QColor>
#include <QImage>

namespace pelmar {

// A particle's glow: `centre` at full strength in the middle of a
// `side` × `side` image, fading linearly to nothing at `radius`, like a
// radial gradient from the colour to transparent filling the circle.
//
// Computed pixel by pixel rather than painted: a painter with a radial
// gradient costs a paint engine and a gradient table per sprite, and the
// first frame of the home screen needs several hundred sprites.
QImage renderGlowSprite(int side, double radius, QColor centre);

} // namespace pelmar
