#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <random>

namespace pelmar {

// One drifting point of light of the home screen background.
struct Particle
{
    double x = 0;
    double y = 0;
    double size = 0; // radius
    double speedX = 0; // pixels per frame
    double speedY = 0;
    double hue = 0; // degrees
    double opacity = 0;
    bool twinkle = false; // chosen to twinkle in the current idle period
    double twinkleSpeed = 0;
    bool twinkleDirection = false; // sine when true, cosine when false
};

// A slowly turning radial glow around the middle of the background.
struct GlowRing
{
    double radius = 0;
    double rotation = 0; // radians
    double speed = 0; // radians per frame
    double hue = 0;
};

// The motion rules of the particle background, free of any drawing so they
// can be stepped and checked without a window. Deterministic for a given seed.
class ParticleSimulation
{
public:
    static constexpr int particleCount = 600;
    static constexpr int ringCount = 3;
    static constexpr double idleBeforeTwinkleMs = 5000;
    static constexpr double twinkleShare = 0.3;
    static constexpr double attractionRadius = 100;
    static constexpr double attractionStrength = 0.2;
    static constexpr double friction = 0.99;
    static constexpr double hueDriftPerFrame = 0.1;

    explicit ParticleSimulation(quint32 seed = std::random_device{}());

    // Creates all particles and rings afresh for a drawing area of `size`.
    // `nowMs` starts the idle clock when nothing has moved the pointer yet.
    void restart(QSizeF size, double nowMs);

    // A pointer or touch movement at `position` (layout pixels).
    void movePointer(QPointF position, double nowMs);

    // Advances the rings by one frame (after they were drawn).
    void rotateRings();
    // One frame of the particle rules: twinkle mode, pointer attraction,
    // movement with wrap-around, friction and hue drift.
    void updateParticles(double nowMs);

    // The opacity a particle is drawn with at `nowMs`.
    double drawOpacity(const Particle &particle, double nowMs) const;

    const QList<Particle> &particles() const { return m_particles; }
    const QList<GlowRing> &rings() const { return m_rings; }
    QSizeF size() const { return m_size; }
    QPointF pointer() const { return m_pointer; }
    bool twinkleMode() const { return m_twinkleMode; }

private:
    double random();
    Particle makeParticle();
    GlowRing makeRing();

    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_unit{0.0, 1.0};
    QList<Particle> m_particles;
    QList<GlowRing> m_rings;
    QSizeF m_size;
    QPointF m_pointer{0, 0};
    double m_lastPointerMoveMs = 0;
    bool m_pointerClockStarted = false;
    bool m_twinkleMode = false;
};

} // namespace pelmar
