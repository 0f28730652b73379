#pragma once

#include <QColor>
#include <QPointF>
#include <QSGGeometry>

#include <vector>

namespace pelmar {

// One step of the home background's glows as coloured triangles, for the GPU
// scene graph to draw itself instead of receiving a painted image.
//
// Every glow is a fan around its centre: full colour there, nothing at the
// rim. Colours between the corners of a triangle are interpolated linearly,
// premultiplied, which is the same falloff a radial gradient from a colour to
// transparent paints (and the software path's sprites copy).
class GlowGeometry
{
public:
    // Rim corners of a particle's glow. Glows are at most a few pixels wide,
    // where twelve corners are closer to the circle than its antialiasing.
    static constexpr int particleCorners = 12;
    // Corners along a ring's arc of three quarters, and along the chord that
    // closes it.
    static constexpr int ringArcCorners = 64;
    static constexpr int ringChordCorners = 8;

    void clear();
    // A round glow of `radius` around `centre`.
    void addGlow(QPointF centre, double radius, QColor colour);
    // Three quarters of a disc of `radius`, from `startAngle` (radians,
    // clockwise on the screen from the positive x axis) on, closed by the
    // chord between the arc's ends; the fill fades from `colour` at the centre
    // to nothing at `radius`.
    void addRing(QPointF centre, double radius, double startAngle, QColor colour);

    const std::vector<QSGGeometry::ColoredPoint2D> &vertices() const { return m_vertices; }
    const std::vector<quint16> &indices() const { return m_indices; }

    // Copies the triangles into `geometry`, which must use
    // QSGGeometry::defaultAttributes_ColoredPoint2D() and 16-bit indices.
    void writeTo(QSGGeometry *geometry) const;

private:
    // A fan from the vertex at `centreIndex` to the rim vertices after it,
    // closed back to the first of them.
    void closeFan(quint16 centreIndex);
    void addVertex(QPointF at, QRgb premultiplied);

    std::vector<QSGGeometry::ColoredPoint2D> m_vertices;
    std::vector<quint16> m_indices;
};

} // namespace pelmar
