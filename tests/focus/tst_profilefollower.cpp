// The automatic profile switching: a fake window source, a timer the test
// fires, and simulated mice whose button-table and settings writes are
// counted.
#include "FollowerRig.h"

#include "device/sim/SimulatedMousePreset.h"
#include "session/DeviceSession.h"
#include "session/ProfileActivation.h"

#include <QCoro/QCoroTask>

#include <QSignalSpy>
#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// A step of a case: a window comes to the front, or the wait is over ("300 ms").
struct Step
{
    std::optional<ActiveWindow> window; // nothing: the timer fires
};
// Only this step fires the timer; a case that ends without it leaves its last window waiting.
const Step wait{std::nullopt};
// The step holds a value even for an empty ActiveWindow, so focus({}) means that no window is in
// front and is not mistaken for a wait.
Step focus(const ActiveWindow &window)
{
    return {window};
}

} // namespace

// Needed for a list of steps to be a column of the test table.
Q_DECLARE_METATYPE(QList<Step>)

class TestProfileFollower : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void waitsForTheDwellTime();
    void newestWindowWinsAfterTheActivationInFlight();
    void handChoiceComesBack();
    void mousePluggedInWhileLinkedAppInFront();
    void everyMouseWithALinkSwitches();
    void pauseStopsSwitching();
    void pageSessionFollows();
    void linkedProfileTable_data();
    void linkedProfileTable();
};

void TestProfileFollower::rules_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("activations");
    QTest::addColumn<int>("dpi1"); // 0: the mouse's settings were never written

    QTest::newRow("linked application kept in front") << QList<Step>{focus(game), wait} << 1 << 1
                                                      << int(FollowerRig::gameDpi);
    // The timer never fires, so the profile stays 0 and nothing is written.
    QTest::newRow("linked application left before the wait is over") << QList<Step>{focus(game)} << 0 << 0 << 0;
    QTest::newRow("linked by window class") << QList<Step>{focus(paint), wait} << 2 << 1 << int(FollowerRig::paintDpi);
    // The game switches 0 to 1 and the editor switches 1 back to 0: two activations, with the DPI
    // of profile 0, 800, at the end.
    QTest::newRow("unlinked application brings back the hand-chosen profile")
        << QList<Step>{focus(game), wait, focus(editor), wait} << 0 << 2 << 800;
    QTest::newRow("unlinked application while the hand-chosen profile is active") << QList<Step>{focus(editor), wait}
                                                                                  << 0 << 0 << 0;
    // Five windows but one wait: only the last one, the game, counts, so there is one activation
    // and not one per window.
    QTest::newRow("Alt+Tab through five windows") << QList<Step>{focus(editor), focus(game), focus(paint), focus(browser),
                                                                 focus(game), wait}
                                                  << 1 << 1 << int(FollowerRig::gameDpi);
    // The second wait finds profile 1 already active, so the count stays at 1.
    QTest::newRow("another window of the active profile's application writes nothing")
        << QList<Step>{focus(game), wait, focus(gameSecondWindow), wait} << 1 << 1 << int(FollowerRig::gameDpi);
    QTest::newRow("from one linked application to another") << QList<Step>{focus(game), wait, focus(paint), wait} << 2
                                                            << 2 << int(FollowerRig::paintDpi);
    // The window is recognised by this process's own ID. Taken for an unlinked application it
    // would bring back profile 0 and make the count 2.
    QTest::newRow("Pelmar's own window changes nothing")
        << QList<Step>{focus(game), wait, focus({QCoreApplication::applicationPid(), QStringLiteral("pelmar"), {}}), wait}
        << 1 << 1 << int(FollowerRig::gameDpi);
    // Unlike Pelmar's own window, an empty one does bring back the hand-chosen profile.
    QTest::newRow("no window in front counts as unlinked") << QList<Step>{focus(game), wait, focus({}), wait} << 0 << 2
                                                           << 800;
}

void TestProfileFollower::rules()
{
    QFETCH(QList<Step>, steps);
    QFETCH(int, active);
    QFETCH(int, activations);
    QFETCH(int, dpi1);

    FollowerRig rig;
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.follower.start();
    // The name is the key for looking up the active profile below, so it must be there before any
    // step runs.
    const QString name = rig.mice.mice().value(0).deviceName;
    QVERIFY(!name.isEmpty());

    // Showing a window only changes what is in front; consecutive focus steps therefore run
    // without a pause, as in quick switching.
    for (const Step &step : steps) {
        if (step.window) {
            rig.source.show(*step.window);
            continue;
        }
        // fire() has to report true, so a wait step needs a window shown before it that set the
        // timer going.
        QVERIFY(rig.timer->fire());
        // Lets the activation finish before the next step, so that the cases do not overlap;
        // newestWindowWinsAfterTheActivationInFlight() covers overlap.
        QTRY_VERIFY(!rig.follower.isBusy());
    }
    QTRY_VERIFY(!rig.follower.isBusy());
    QCOMPARE(rig.activeProfile(name), active);
    QCOMPARE(rig.activations(mouse), activations);
    // Each activation wrote the buttons, then the settings.
    QList<quint8> expected;
    // Two activations, for example, must give exactly four writes: buttons, settings, buttons,
    // settings. A missing, extra or swapped write fails the comparison.
    for (int i = 0; i < activations; ++i)
        expected << sim::command::keyTableWrite << sim::command::settingsWrite;
    QCOMPARE(rig.writes.value(mouse), expected);
    // With 0 no settings were written, so there is no value of the follower's to compare.
    if (dpi1 > 0)
        QCOMPARE(rig.dpi1(mouse), dpi1);
}

void TestProfileFollower::waitsForTheDwellTime()
{
    FollowerRig rig;
    rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.follower.start();
    rig.source.show(game);
    // The timer is never fired in this test; only its state, its interval and the number of starts
    // are looked at.
    QVERIFY(rig.timer->isActive());
    QCOMPARE(rig.timer->lastInterval, std::chrono::milliseconds(300));
    // Every change starts the wait over.
    rig.source.show(editor);
    QCOMPARE(rig.timer->starts, 2);
}

void TestProfileFollower::newestWindowWinsAfterTheActivationInFlight()
{
    FollowerRig rig;
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.follower.start();
    const QString name = rig.mice.mice().value(0).deviceName;

    // Slow replies keep the first activation under way while the user moves on.
    mouse->setReplyLatency(150);
    QSignalSpy switched(&rig.follower, &ProfileFollower::switched);
    rig.source.show(game);
    QVERIFY(rig.timer->fire());
    // Proves that the first activation is still running; without that the next windows would not
    // test an overlap.
    QVERIFY(rig.follower.isBusy());
    rig.source.show(editor);
    // The editor's wait ends during the game's activation, and so does Paint's below. Only the
    // newest may be kept for afterwards, not a queue of both.
    QVERIFY(rig.timer->fire());
    rig.source.show(paint);
    QVERIFY(rig.timer->fire());

    // The timeout is longer than QTRY_VERIFY's default because two activations with slow replies
    // have to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.follower.isBusy(), 10000);
    // Game, then straight to Paint: the editor's turn was overtaken.
    QCOMPARE(switched.size(), 2);
    // The second argument of switched() is the index of the profile: 1 for the game, then 2 for
    // Paint.
    QCOMPARE(switched.at(0).at(1).toInt(), 1);
    QCOMPARE(switched.at(1).at(1).toInt(), 2);
    // Never interleaved: buttons and settings of one activation, then the next's.
    QCOMPARE(rig.writes.value(mouse), (QList<quint8>{sim::command::keyTableWrite, sim::command::settingsWrite,
                                                     sim::command::keyTableWrite, sim::command::settingsWrite}));
    QCOMPARE(rig.activeProfile(name), 2);
    QCOMPARE(rig.dpi1(mouse), FollowerRig::paintDpi);
}

void TestProfileFollower::handChoiceComesBack()
{
    FollowerRig rig;
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.follower.start();
    const QList<MouseSessions::Mouse> mice = rig.mice.mice();
    const QString name = mice.value(0).deviceName;

    // The user picks Paint by hand (as the tray does) while the editor is in front.
    rig.source.show(editor);
    // The editor is unlinked and profile 0 is active already, so this writes nothing and does not
    // add to the count at the end.
    QVERIFY(rig.timer->fire());
    QTRY_VERIFY(!rig.follower.isBusy());
    // The choice goes through the sessions and not through the follower, which must still take 2
    // as the profile to return to.
    QVERIFY(QCoro::waitFor(rig.mice.activate(mice.value(0).address, 2)));

    rig.source.show(game);
    QVERIFY(rig.timer->fire());
    QTRY_VERIFY(!rig.follower.isBusy());
    QCOMPARE(rig.activeProfile(name), 1);

    rig.source.show(browser);
    QVERIFY(rig.timer->fire());
    QTRY_VERIFY(!rig.follower.isBusy());
    // Back to 2, the choice made by hand, and not to 0, the profile active at the start.
    QCOMPARE(rig.activeProfile(name), 2);
    QCOMPARE(rig.dpi1(mouse), FollowerRig::paintDpi);
    // The three are the choice by hand, the switch to the game and the return to Paint.
    QCOMPARE(rig.activations(mouse), 3);
}

void TestProfileFollower::mousePluggedInWhileLinkedAppInFront()
{
    FollowerRig rig;
    rig.mice.start();
    rig.follower.start();
    rig.source.show(game);
    // The wait ends with no mouse present, so there is nothing to switch yet; the follower has to
    // apply the game's profile later.
    QVERIFY(rig.timer->fire());
    QTRY_VERIFY(!rig.follower.isBusy());

    // Granted earlier, plugged in now.
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    // Taking the mouse out and putting it back makes it arrive as a newly plugged one.
    rig.backend.unplug(mouse);
    rig.backend.plug(mouse);
    QTRY_COMPARE(rig.mice.mice().size(), 1);
    // No window is shown and the timer is not fired after the mouse arrives, so the arrival itself
    // must cause the switch.
    QTRY_COMPARE(rig.activations(mouse), 1);
    // Settings are written after the buttons, so the DPI is read only once the whole activation is
    // over.
    QTRY_VERIFY(!rig.follower.isBusy());
    QCOMPARE(rig.activeProfile(rig.mice.mice().value(0).deviceName), 1);
    QCOMPARE(rig.dpi1(mouse), FollowerRig::gameDpi);
}

void TestProfileFollower::everyMouseWithALinkSwitches()
{
    FollowerRig rig;
    sim::MouseFirmware *linked = rig.addMouse(sim::SimulatedMousePreset::dongle());
    // The cable mouse keeps the default list: no links.
    sim::MouseFirmware *unlinked = rig.addMouse(sim::SimulatedMousePreset::cable(), false);
    rig.mice.start();
    rig.follower.start();
    QCOMPARE(rig.mice.mice().size(), 2);

    rig.source.show(game);
    QVERIFY(rig.timer->fire());
    QTRY_VERIFY(!rig.follower.isBusy());
    QCOMPARE(rig.activations(linked), 1);
    // One mouse's switch must not carry over to another whose profiles have no links.
    QCOMPARE(rig.activations(unlinked), 0);
}

void TestProfileFollower::pauseStopsSwitching()
{
    FollowerRig rig;
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.follower.start();
    QSignalSpy paused(&rig.follower, &ProfileFollower::pausedChanged);

    rig.follower.setPaused(true);
    QCOMPARE(paused.size(), 1);
    rig.source.show(game);
    // While paused, a new window does not even start the wait, so there is nothing to fire.
    QVERIFY(!rig.timer->fire());
    QTRY_VERIFY(!rig.follower.isBusy());
    QCOMPARE(rig.activations(mouse), 0);

    // Resuming looks at the window in front at once.
    rig.follower.setPaused(false);
    // The timer is not fired here: resuming acts on the window shown during the pause, without the
    // dwell time.
    QTRY_COMPARE(rig.activations(mouse), 1);
    QTRY_VERIFY(!rig.follower.isBusy());
    QCOMPARE(rig.dpi1(mouse), FollowerRig::gameDpi);
}

void TestProfileFollower::pageSessionFollows()
{
    FollowerRig rig;
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    // Declared after the rig whose members it is built from, so it is destroyed before them.
    DeviceSession page(rig.registry, rig.link, rig.storage, rig.i18n);
    QVERIFY(QCoro::waitFor(page.connectMouse({DeviceSession::configInterfaceFilter})));
    // Handed over before the start, so that the switch goes through the page's session and does
    // not leave its state behind.
    rig.mice.addPageSession(&page);
    rig.mice.start();
    rig.follower.start();
    // Drops the writes recorded while connecting and starting, so that those recorded from here on
    // belong to the switch.
    rig.writes.clear();

    rig.source.show(game);
    QVERIFY(rig.timer->fire());
    QTRY_VERIFY(!rig.follower.isBusy());
    // The page's own session made the switch: its list, index and settings follow.
    QCOMPARE(page.profileIndex(), 1);
    // The session's index and the active mark in its profile list are separate results, and both
    // must move to 1.
    QCOMPARE(profile_activation::activeIndex(page.profile()->profiles()), 1);
    QCOMPARE(page.mouseConfigInfo()->dpi1_value, FollowerRig::gameDpi);
    QCOMPARE(rig.activations(mouse), 1);
}

void TestProfileFollower::linkedProfileTable_data()
{
    QTest::addColumn<ActiveWindow>("window");
    QTest::addColumn<int>("profile");
    QTest::newRow("executable") << game << 1;
    QTest::newRow("another window of the executable, another class") << gameSecondWindow << 1;
    QTest::newRow("window class, other case") << paint << 2;
    // Neither process nor executable is known, so the link by class decides, without regard to
    // case.
    QTest::newRow("class known, executable not") << ActiveWindow{0, {}, QStringLiteral("KRITA")} << 2;
    // The third field, "Paint", matches no link; the fourth, "Krita", does, so either part of the
    // class is enough.
    QTest::newRow("the instance part of the class") << ActiveWindow{0, {}, QStringLiteral("Paint"), QStringLiteral("Krita")}
                                                    << 2;
    // A process ID without an executable name still falls back to the class.
    QTest::newRow("process known but not readable") << ActiveWindow{2010, {}, QStringLiteral("Krita")} << 2;
    // Two programs whose windows share a class are two applications.
    QTest::newRow("executable link, executable unknown") << ActiveWindow{0, {}, QStringLiteral("GameWindow")} << -1;
    // The profile is linked by executable, so sharing its window class is not enough, whether the
    // executable is unknown as above or a different one as here.
    QTest::newRow("another executable with the linked executable's class")
        << ActiveWindow{2011, QStringLiteral("other-bin"), QStringLiteral("GameWindow")} << -1;
    // The reverse case: a link by class does not take in a window whose executable is known,
    // although the class fits.
    QTest::newRow("an executable with the class of a link by class")
        << ActiveWindow{2012, QStringLiteral("paint-app"), QStringLiteral("Krita")} << -1;
    QTest::newRow("unlinked") << editor << -1;
    QTest::newRow("nothing known") << ActiveWindow{} << -1;
}

void TestProfileFollower::linkedProfileTable()
{
    QFETCH(ActiveWindow, window);
    QFETCH(int, profile);
    FollowerRig rig;
    // No mouse is added and nothing is started: the lookup needs only the stored list, and "M" is
    // just the name it is stored and read under.
    rig.storeProfiles(QStringLiteral("M"));
    QCOMPARE(ProfileFollower::linkedProfile(rig.mice.storedProfiles(QStringLiteral("M")), window), profile);
}

QTEST_GUILESS_MAIN(TestProfileFollower)
#include "tst_profilefollower.moc"
