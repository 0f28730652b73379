/*
 * Builds glows and rings as triangle fans in two growing arrays, vertices and 16-bit indices, then
 * copies both into a scene graph geometry. A fan is its centre vertex followed by its rim in
 * order; closeFan() joins everything after the centre, so one fan must be closed before the next
 * begins. clear() starts a new set, and writeTo() leaves the arrays as they are.
 */
#include "home/GlowGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace pelmar {

namespace {

// Alpha is scaled along with the colours, which keeps the result premultiplied: at factor 0.5 an
// alpha of 26 becomes 13.
QRgb premultipliedScaled(QRgb premultiplied, double factor)
{
    const auto scale = [factor](int channel) {
        return std::clamp(int(std::lround(channel * factor)), 0, 255);
    };
    return qRgba(scale(qRed(premultiplied)), scale(qGreen(premultiplied)),
                 scale(qBlue(premultiplied)), scale(qAlpha(premultiplied)));
}

// The rim corners of a glow of radius 1: the same for every glow of every
// step, so worked out once.
const std::array<QPointF, GlowGeometry::particleCorners> &unitRim()
{
    static const auto rim = [] {
        std::array<QPointF, GlowGeometry::particleCorners> corners;
        for (int corner = 0; corner < GlowGeometry::particleCorners; ++corner) {
            const double angle = 2 * std::numbers::pi * corner / GlowGeometry::particleCorners;
            corners[size_t(corner)] = QPointF(std::cos(angle), std::sin(angle));
        }
        return corners;
    }();
    return rim;
}

} // namespace

void GlowGeometry::clear()
{
    // The vectors keep their capacity, so later steps of similar size need no new memory.
    m_vertices.clear();
    m_indices.clear();
}

void GlowGeometry::addVertex(QPointF at, QRgb premultiplied)
{
    QSGGeometry::ColoredPoint2D vertex;
    vertex.set(float(at.x()), float(at.y()), uchar(qRed(premultiplied)),
               uchar(qGreen(premultiplied)), uchar(qBlue(premultiplied)),
               uchar(qAlpha(premultiplied)));
    m_vertices.push_back(vertex);
}

void GlowGeometry::closeFan(quint16 centreIndex)
{
    // Indices are 16 bits wide, so the array must stay within 65,535 vertices; a glow takes 13.
    const auto end = quint16(m_vertices.size());
    const quint16 first = centreIndex + 1;
    for (quint16 rim = first; rim < end; ++rim) {
        // The last rim vertex joins back to the first: with centre 0 and end 13, rim 12 gives
        // triangle 0, 12, 1.
        const quint16 next = rim + 1 < end ? quint16(rim + 1) : first;
        m_indices.insert(m_indices.end(), {centreIndex, rim, next});
    }
}

void GlowGeometry::addGlow(QPointF centre, double radius, QColor colour)
{
    const auto centreIndex = quint16(m_vertices.size());
    addVertex(centre, qPremultiply(colour.rgba()));
    for (const QPointF &direction : unitRim())
        addVertex(centre + radius * direction, 0);
    closeFan(centreIndex);
}

void GlowGeometry::addRing(QPointF centre, double radius, double startAngle, QColor colour)
{
    // Also keeps the division by the radius below away from zero.
    if (radius <= 0)
        return;
    const QRgb full = qPremultiply(colour.rgba());
    const auto centreIndex = quint16(m_vertices.size());
    addVertex(centre, full);
    const double sweep = 1.5 * std::numbers::pi;
    const auto onArc = [&](double angle) {
        return centre + radius * QPointF(std::cos(angle), std::sin(angle));
    };
    // Both ends count, so 64 segments take 65 vertices.
    for (int corner = 0; corner <= ringArcCorners; ++corner)
        addVertex(onArc(startAngle + sweep * corner / ringArcCorners), 0);
    // The chord runs inside the circle, where the gradient is not yet spent:
    // its corners carry the strength of their own distance from the centre.
    const QPointF arcEnd = onArc(startAngle + sweep);
    const QPointF arcStart = onArc(startAngle);
    // The chord's ends are already arc corners, so only the seven points between are added,
    // running from the arc's end back to its start.
    for (int corner = 1; corner < ringChordCorners; ++corner) {
        const QPointF at = arcEnd + (arcStart - arcEnd) * (double(corner) / ringChordCorners);
        const QPointF fromCentre = at - centre;
        // Halfway along the chord the reach is about 0.71, leaving 0.29 of the full colour.
        const double reach = std::hypot(fromCentre.x(), fromCentre.y()) / radius;
        addVertex(at, premultipliedScaled(full, 1.0 - std::min(reach, 1.0)));
    }
    closeFan(centreIndex);
}

void GlowGeometry::writeTo(QSGGeometry *geometry) const
{
    // Must come before the data pointers are fetched, as it can replace the storage.
    geometry->allocate(int(m_vertices.size()), int(m_indices.size()));
    if (!m_vertices.empty()) {
        std::memcpy(geometry->vertexDataAsColoredPoint2D(), m_vertices.data(),
                    m_vertices.size() * sizeof(QSGGeometry::ColoredPoint2D));
    }
    if (!m_indices.empty())
        std::memcpy(geometry->indexDataAsUShort(), m_indices.data(), m_indices.size() * sizeof(quint16));
}

} // namespace pelmar
