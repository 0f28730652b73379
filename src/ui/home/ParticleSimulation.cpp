/*
 * Steps the motion of particles and rings as plain numbers, one frame per call. restart comes
 * first, because it stores the area used for placement and wrap-around and fills both lists, which
 * rotateRings and updateParticles then change in place. Pointer moves only record a position and a
 * time; the next update turns them into attraction and the end of twinkling.
 */
#include "home/ParticleSimulation.h"

#include <cmath>
#include <numbers>

namespace pelmar {

ParticleSimulation::ParticleSimulation(quint32 seed)
    : m_random(seed)
{
}

double ParticleSimulation::random()
{
    // uniform_real_distribution may round up to 1.0 with some libraries; the
    // rules want [0, 1).
    const double r = m_unit(m_random);
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

Particle ParticleSimulation::makeParticle()
{
    Particle p;
    // The order of these draws matters: moving or adding one changes the values that follow for
    // the same seed.
    p.x = random() * m_size.width();
    p.y = random() * m_size.height();
    p.size = random() * 4 + 1;
    // Centred on zero, so drift goes either way: a draw of 0.75 gives 0.25 * 0.8 = 0.2 pixels per
    // frame.
    p.speedX = (random() - 0.5) * 0.8;
    p.speedY = (random() - 0.5) * 0.8;
    p.hue = random() * 360;
    p.opacity = random() * 0.8 + 0.2;
    p.twinkle = false;
    p.twinkleSpeed = random() * 0.03 + 0.01;
    p.twinkleDirection = random() > 0.5;
    return p;
}

GlowRing ParticleSimulation::makeRing()
{
    GlowRing ring;
    ring.radius = random() * 100 + 50;
    ring.rotation = random() * 2 * std::numbers::pi;
    ring.speed = (random() - 0.5) * 0.001;
    ring.hue = random() * 360;
    return ring;
}

void ParticleSimulation::restart(QSizeF size, double nowMs)
{
    m_size = size;
    // Later restarts keep the running idle time, so rebuilding the particles does not count as
    // pointer movement.
    if (!m_pointerClockStarted) {
        m_lastPointerMoveMs = nowMs;
        m_pointerClockStarted = true;
    }
    m_particles.clear();
    m_particles.reserve(particleCount);
    for (int i = 0; i < particleCount; ++i)
        m_particles.append(makeParticle());
    m_rings.clear();
    for (int i = 0; i < ringCount; ++i)
        m_rings.append(makeRing());
}

void ParticleSimulation::movePointer(QPointF position, double nowMs)
{
    m_pointer = position;
    m_lastPointerMoveMs = nowMs;
    m_pointerClockStarted = true;
}

void ParticleSimulation::rotateRings()
{
    for (GlowRing &ring : m_rings)
        ring.rotation += ring.speed;
}

void ParticleSimulation::updateParticles(double nowMs)
{
    if (nowMs - m_lastPointerMoveMs > idleBeforeTwinkleMs) {
        // Particles are chosen once, on entering the mode; drawing again each frame would make
        // them flicker at random.
        if (!m_twinkleMode) {
            m_twinkleMode = true;
            for (Particle &p : m_particles)
                p.twinkle = random() < twinkleShare;
        }
    } else {
        m_twinkleMode = false;
    }

    const double width = m_size.width();
    const double height = m_size.height();
    for (Particle &p : m_particles) {
        const double dx = m_pointer.x() - p.x;
        const double dy = m_pointer.y() - p.y;
        // The pull is equally strong at every distance inside the radius. With dx 30 and dy 40 the
        // distance is 50, and the speed gains 0.12 and 0.16.
        if (std::hypot(dx, dy) < attractionRadius) {
            const double angle = std::atan2(dy, dx);
            p.speedX += std::cos(angle) * attractionStrength;
            p.speedY += std::sin(angle) * attractionStrength;
        }
        p.x += p.speedX;
        p.y += p.speedY;
        if (p.x < 0)
            p.x = width;
        else if (p.x > width)
            p.x = 0;
        if (p.y < 0)
            p.y = height;
        else if (p.y > height)
            p.y = 0;
        p.speedX *= friction;
        p.speedY *= friction;
        p.hue = std::fmod(p.hue + hueDriftPerFrame, 360.0);
    }
}

double ParticleSimulation::drawOpacity(const Particle &particle, double nowMs) const
{
    if (!m_twinkleMode || !particle.twinkle)
        return particle.opacity;
    const double phase = nowMs * particle.twinkleSpeed;
    const double wave = particle.twinkleDirection ? std::sin(phase) : std::cos(phase);
    // Maps the wave from [-1, 1] to a factor in [0, 1], so twinkling only dims a particle below
    // its own opacity.
    return particle.opacity * (0.5 + 0.5 * wave);
}

} // namespace pelmar
