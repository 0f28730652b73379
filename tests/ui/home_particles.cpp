/*
 * Drives the particle simulation through its random start, its steps and its idle behaviour, with
 * no window and no timer. Each test seeds a simulation, calls restart with an area and a time, may
 * move the pointer, then steps it and reads the particles, rings and twinkle mode back. Time
 * enters only as an argument in milliseconds, so a test crosses the five idle seconds in one call.
 * Movement counts steps rather than milliseconds, so many steps may share one clock value.
 */
#include "home/ParticleSimulation.h"

#include <QTest>

#include <cmath>

using pelmar::GlowRing;
using pelmar::Particle;
using pelmar::ParticleSimulation;

namespace {

// Far from zero on purpose: idle time measured from clock zero instead of from the restart would
// exceed 5000 ms at once.
constexpr double start = 1'000'000; // ms, any clock value
const QSizeF area(1550, 810);

// A simulation whose pointer sits far away from every particle, so only the
// rule under test moves them.
ParticleSimulation pointerAway(quint32 seed = 7)
{
    ParticleSimulation simulation(seed);
    simulation.restart(area, start);
    // The pointer begins at (0, 0), a corner of the area, where it would pull nearby particles.
    // The move is stamped with the start time, so idle time still counts from there.
    simulation.movePointer(QPointF(-10'000, -10'000), start);
    return simulation;
}

// Counts the particles' flags, which outlast twinkle mode; it does not tell whether the mode is
// on.
int twinkling(const ParticleSimulation &simulation)
{
    int count = 0;
    for (const Particle &p : simulation.particles())
        count += p.twinkle ? 1 : 0;
    return count;
}

} // namespace

class ParticlesTest : public QObject
{
    Q_OBJECT

private slots:
    void restartCreatesParticlesAndRingsWithinTheirRanges()
    {
        ParticleSimulation simulation(1);
        simulation.restart(area, start);
        QCOMPARE(simulation.particles().size(), 600);
        QCOMPARE(simulation.rings().size(), 3);
        for (const Particle &p : simulation.particles()) {
            QVERIFY(p.x >= 0 && p.x < area.width());
            QVERIFY(p.y >= 0 && p.y < area.height());
            QVERIFY(p.size >= 1 && p.size < 5);
            QVERIFY(p.speedX >= -0.4 && p.speedX < 0.4);
            QVERIFY(p.speedY >= -0.4 && p.speedY < 0.4);
            QVERIFY(p.hue >= 0 && p.hue < 360);
            QVERIFY(p.opacity >= 0.2 && p.opacity < 1.0);
            QVERIFY(!p.twinkle);
            QVERIFY(p.twinkleSpeed >= 0.01 && p.twinkleSpeed < 0.04);
        }
        for (const GlowRing &ring : simulation.rings()) {
            QVERIFY(ring.radius >= 50 && ring.radius < 150);
            QVERIFY(ring.rotation >= 0 && ring.rotation < 2 * M_PI);
            QVERIFY(ring.speed >= -0.0005 && ring.speed < 0.0005);
            QVERIFY(ring.hue >= 0 && ring.hue < 360);
        }
        QCOMPARE(simulation.pointer(), QPointF(0, 0));
        QVERIFY(!simulation.twinkleMode());
    }

    void sameSeedSameBackground()
    {
        ParticleSimulation a(42), b(42), c(43);
        a.restart(area, start);
        b.restart(area, start);
        c.restart(area, start);
        QCOMPARE(a.particles().first().x, b.particles().first().x);
        QCOMPARE(a.rings().last().hue, b.rings().last().hue);
        QVERIFY(a.particles().first().x != c.particles().first().x);
    }

    void restartReplacesEveryParticle()
    {
        ParticleSimulation simulation(3);
        simulation.restart(area, start);
        const Particle before = simulation.particles().first();
        simulation.restart(QSizeF(400, 300), start);
        QCOMPARE(simulation.particles().size(), 600);
        QCOMPARE(simulation.size(), QSizeF(400, 300));
        // Most particles kept from the 1550 by 810 area would lie outside this smaller one.
        for (const Particle &p : simulation.particles())
            QVERIFY(p.x < 400 && p.y < 300);
        QVERIFY(simulation.particles().first().x != before.x);
    }

    void movementFrictionAndHueDrift()
    {
        ParticleSimulation simulation = pointerAway();
        const Particle before = simulation.particles()[10];
        simulation.updateParticles(start + 16);
        const Particle after = simulation.particles()[10];
        // The position advances by the speed as it was before friction: at 0.2 a particle moves
        // 0.2 px and leaves the step with 0.198. The 16 ms do not scale the move.
        QCOMPARE(after.x, before.x + before.speedX);
        QCOMPARE(after.y, before.y + before.speedY);
        QCOMPARE(after.speedX, before.speedX * 0.99);
        QCOMPARE(after.speedY, before.speedY * 0.99);
        QCOMPARE(after.hue, std::fmod(before.hue + 0.1, 360.0));
    }

    void hueWrapsAt360()
    {
        ParticleSimulation simulation = pointerAway();
        double maxHue = 0;
        // 3700 steps of 0.1 add 370 degrees, so every hue passes 360 at least once: 200 ends near
        // 210. The clock stands still, which keeps twinkling out of it.
        for (int frame = 0; frame < 3700; ++frame)
            simulation.updateParticles(start + 1);
        for (const Particle &p : simulation.particles()) {
            QVERIFY(p.hue >= 0 && p.hue < 360);
            maxHue = std::max(maxHue, p.hue);
        }
        QVERIFY(maxHue > 300);
    }

    void wrapsAroundTheEdges()
    {
        // Every particle keeps within the area however long it drifts.
        ParticleSimulation simulation = pointerAway(11);
        // Friction limits the drift: from 0.4 px a step, 0.4 / (1 - 0.99) gives at most about 40
        // px in all. Only particles that start that close to an edge can cross it.
        for (int frame = 0; frame < 2000; ++frame)
            simulation.updateParticles(start + 1);
        for (const Particle &p : simulation.particles()) {
            // Unlike after a restart, a particle may sit exactly on the far edge here.
            QVERIFY(p.x >= 0 && p.x <= area.width());
            QVERIFY(p.y >= 0 && p.y <= area.height());
        }
    }

    void pointerAttractsOnlyWithin100Pixels()
    {
        ParticleSimulation simulation(5);
        simulation.restart(area, start);
        const Particle first = simulation.particles().first();
        // Just inside the radius, to the right of the particle.
        simulation.movePointer(QPointF(first.x + 99, first.y), start);
        simulation.updateParticles(start + 16);
        const Particle pulled = simulation.particles().first();
        // The pointer is level with the particle, so the whole pull goes into x. It is added
        // before friction: a speed of 0.1 becomes 0.3 * 0.99 = 0.297.
        QCOMPARE(pulled.speedX, (first.speedX + 0.2) * 0.99);
        QVERIFY(std::abs(pulled.speedY - first.speedY * 0.99) < 1e-12);

        // The same seed and area give the same first particle, so the values copied above hold
        // here too.
        ParticleSimulation far(5);
        far.restart(area, start);
        far.movePointer(QPointF(first.x + 101, first.y), start);
        far.updateParticles(start + 16);
        QCOMPARE(far.particles().first().speedX, first.speedX * 0.99);
    }

    void twinklesAfterFiveIdleSeconds()
    {
        ParticleSimulation simulation = pointerAway(9);
        // Exactly 5000 ms is not idle yet; the limit must be exceeded.
        simulation.updateParticles(start + 5000);
        QVERIFY(!simulation.twinkleMode());
        QCOMPARE(twinkling(simulation), 0);

        simulation.updateParticles(start + 5001);
        QVERIFY(simulation.twinkleMode());
        const int chosen = twinkling(simulation);
        // About 30 % of 600; the seed fixes the exact number.
        QVERIFY2(chosen > 130 && chosen < 230, qPrintable(QString::number(chosen)));

        // Staying idle does not choose again.
        QList<bool> flags;
        for (const Particle &p : simulation.particles())
            flags << p.twinkle;
        simulation.updateParticles(start + 9000);
        for (int i = 0; i < flags.size(); ++i)
            QCOMPARE(simulation.particles()[i].twinkle, flags[i]);

        // A movement stops the twinkling; the flags stay until the next idle period.
        simulation.movePointer(QPointF(-10'000, -10'000), start + 9100);
        simulation.updateParticles(start + 9116);
        QVERIFY(!simulation.twinkleMode());
        QCOMPARE(twinkling(simulation), chosen);
    }

    void idleClockStartsWhenFirstShown()
    {
        ParticleSimulation simulation(2);
        simulation.restart(area, start);
        simulation.updateParticles(start + 4000);
        QVERIFY(!simulation.twinkleMode());
        // A later restart (resize) does not reset the clock.
        simulation.restart(area, start + 4500);
        // This is 5100 ms after the first restart but only 600 ms after the second, so twinkling
        // shows which one the clock counts from.
        simulation.updateParticles(start + 5100);
        QVERIFY(simulation.twinkleMode());
    }

    void drawOpacity()
    {
        ParticleSimulation simulation = pointerAway(4);
        const Particle &p = simulation.particles().first();
        QCOMPARE(simulation.drawOpacity(p, start), p.opacity);

        simulation.updateParticles(start + 6000);
        QVERIFY(simulation.twinkleMode());
        // A copy with its twinkle fields set by hand does not depend on which particles the seed
        // chose; the simulation contributes its mode.
        Particle sine = p;
        sine.twinkle = true;
        sine.twinkleDirection = true;
        sine.twinkleSpeed = 0.02;
        const double now = start + 6000;
        // The factor swings between 0 and 1. Here now * 0.02 is 20120 radians, whose sine is about
        // 0.946, giving 0.973; the cosine below is about 0.324, giving 0.662.
        QCOMPARE(simulation.drawOpacity(sine, now),
                 sine.opacity * (0.5 + 0.5 * std::sin(now * 0.02)));
        Particle cosine = sine;
        cosine.twinkleDirection = false;
        QCOMPARE(simulation.drawOpacity(cosine, now),
                 cosine.opacity * (0.5 + 0.5 * std::cos(now * 0.02)));
        Particle still = sine;
        still.twinkle = false;
        // Twinkle mode alone changes nothing: an unflagged particle keeps its own opacity.
        QCOMPARE(simulation.drawOpacity(still, now), still.opacity);
    }

    void ringsTurnBySpeed()
    {
        ParticleSimulation simulation(8);
        simulation.restart(area, start);
        const GlowRing before = simulation.rings()[1];
        // Rings turn by their speed once per call, with no clock involved, so two calls add it
        // twice.
        simulation.rotateRings();
        simulation.rotateRings();
        QCOMPARE(simulation.rings()[1].rotation, before.rotation + before.speed + before.speed);
        QCOMPARE(simulation.rings()[1].radius, before.radius);
    }
};

QTEST_APPLESS_MAIN(ParticlesTest)
#include "home_particles.moc"
