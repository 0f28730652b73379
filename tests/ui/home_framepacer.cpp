#include "home/FramePacer.h"

#include <QTest>

using pelmar::FramePacer;

// The pacer decides when the particle background takes its next step after a
// presented frame. Times are milliseconds on any steady clock.
class FramePacerTest : public QObject
{
    Q_OBJECT

private slots:
    void firstStepIsImmediate()
    {
        FramePacer pacer(60);
        QCOMPARE(pacer.delayBeforeNextStep(1000), 0.0);
    }

    // Frames presented sooner than the display's rate (a software backing
    // store is flushed as soon as asked) wait for their slot; frames that come
    // at the rate or late step at once.
    void delayAfterAFrame_data()
    {
        QTest::addColumn<double>("refreshHz");
        QTest::addColumn<double>("frameAfterMs"); // since the last step
        QTest::addColumn<double>("expectedDelayMs");
        QTest::newRow("60 Hz, frame 5 ms later") << 60.0 << 5.0 << 1000.0 / 60 - 5;
        QTest::newRow("60 Hz, frame on time") << 60.0 << 1000.0 / 60 << 0.0;
        QTest::newRow("60 Hz, within a millisecond") << 60.0 << 16.0 << 0.0;
        QTest::newRow("60 Hz, frame late") << 60.0 << 40.0 << 0.0;
        QTest::newRow("144 Hz, frame 2 ms later") << 144.0 << 2.0 << 1000.0 / 144 - 2;
        QTest::newRow("unknown rate means 60 Hz") << 0.0 << 5.0 << 1000.0 / 60 - 5;
    }

    void delayAfterAFrame()
    {
        QFETCH(double, refreshHz);
        QFETCH(double, frameAfterMs);
        QFETCH(double, expectedDelayMs);
        FramePacer pacer(refreshHz);
        pacer.stepTaken(1000);
        QVERIFY(qAbs(pacer.delayBeforeNextStep(1000 + frameAfterMs) - expectedDelayMs) < 1e-9);
    }

    // Steps taken a little after their slots (a timer's overshoot) keep the
    // rhythm: 60 steps still take one second, not 60 overshoots more.
    void slotsKeepTheirRhythm()
    {
        FramePacer pacer(60);
        double now = 0;
        pacer.stepTaken(now);
        for (int step = 1; step <= 60; ++step) {
            now += pacer.delayBeforeNextStep(now) + 0.3; // each wake-up 0.3 ms late
            pacer.stepTaken(now);
        }
        QVERIFY2(now < 1000 + 1, qPrintable(QString::number(now)));
        QVERIFY2(now > 1000 - 1, qPrintable(QString::number(now)));
    }

    // After a stall (a hidden window, a slow frame) the pacer does not rush
    // through the missed slots.
    void aStallStartsTheRhythmAfresh()
    {
        FramePacer pacer(60);
        pacer.stepTaken(0);
        pacer.stepTaken(500);
        QVERIFY(pacer.delayBeforeNextStep(501) > 15);
        pacer.reset();
        QCOMPARE(pacer.delayBeforeNextStep(501), 0.0);
    }
};

QTEST_GUILESS_MAIN(FramePacerTest)
#include "home_framepacer.moc"
