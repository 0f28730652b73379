/*
 * Tests the DPI screen's logic without a window, in three layers: the dpi:: functions that place
 * slider marks, sort a committed value and read a settings block; the toast for a level reported
 * by the mouse; and DpiScreenModel over a session with a simulated mouse. In the last layer an
 * edit goes from the model into the session's block and the profile, then as frames to the
 * firmware, while a button press travels the other way. After an edit, model and session are
 * compared at once and the mouse's state is polled, since frames arrive later.
 * ConnectedScreen::start() has to succeed before its model is used.
 */
#include "../../session/SessionRig.h"

#include "device/sim/SimulatedMousePreset.h"
#include "device/sim/StoredSettings.h"
#include "dpi/DpiLevelToast.h"
#include "dpi/DpiRules.h"
#include "dpi/DpiScreenModel.h"
#include "i18n/I18nSingleton.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pelmar;
using sim::SimulatedMousePreset;


namespace {

// Starts from the built-in levels so that the colours are real ones, then cuts the list to the
// given length and overwrites the values: {800, 1600} gives two levels in the first two built-in
// colours. The list should be no longer than the built-in one, as resize() would fill up with
// default levels.
QList<DpiLevel> levelsOf(const QList<int> &values)
{
    QList<DpiLevel> levels = dpi::builtInLevels();
    levels.resize(values.size());
    for (int i = 0; i < values.size(); ++i)
        levels[i].dpiValue = values.at(i);
    return levels;
}

// Keeps only the values, in order, so that levels compare with a plain list of numbers; colours
// are checked separately.
QList<int> valuesOf(const QList<DpiLevel> &levels)
{
    QList<int> values;
    for (const DpiLevel &level : levels)
        values.append(level.dpiValue);
    return values;
}

// Gives an empty list while the firmware has no settings, so a polling comparison goes on waiting
// instead of reading through an empty result.
QList<int> storedValues(const sim::MouseFirmware &firmware)
{
    const auto settings = firmware.settings();
    return settings ? QList<int>(settings->dpi_values.cbegin(), settings->dpi_values.cend()) : QList<int>();
}

// A connected session over the simulated mouse on its cable, with a DPI
// screen model that has taken its first sync.
struct ConnectedScreen
{
    // The order of these members matters: firmware is created through rig, and model, declared
    // last, is destroyed first, while the rig it works on still exists.
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    DpiScreenModel model;

    // False means that there was no connection or that no sync came within qWaitFor's timeout; the
    // levels are then not in place, so the tests stop on it.
    bool start()
    {
        // The instance is shared by the whole process, so each start points it at the translations
        // of its own rig before the model gets a session.
        I18nSingleton::setInstance(&rig.i18n);
        if (!rig.connect())
            return false;
        // The shipped model's factory levels, third level selected, as if
        // the mouse held them.
        MouseConfig block = *rig.session->mouseConfigInfo();
        const QList<int> values{800, 1200, 1600, 2400, 3200, 24000};
        for (int i = 0; i < values.size(); ++i)
            block.*MouseConfig::dpiValueFields[std::size_t(i)] = values.at(i);
        block.dpi_index = 2;
        block.dpi_count = 6;
        rig.session->setMouseConfigInfo(block);
        // Raised before the model gets the session, so that the wait below ends only when a sync
        // has lowered it again. With the flag already down the wait would return at once.
        rig.session->setDpiSyncData(true);
        model.setSession(rig.session.get());
        return QTest::qWaitFor([this] { return !rig.session->dpiSyncData(); });
    }

    // Waits until the mouse has taken `frames` more frames than `before`.
    bool waitForFrames(qint64 before, qint64 frames = 1)
    {
        // The firmware's number is a running total, so `before` has to be read ahead of the action
        // that writes. Only the number of frames is checked, not what they carry.
        return QTest::qWaitFor([&] { return firmware->framesReceived() >= before + frames; });
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot with a _data twin once per row. The values
// of a row must follow the order and the exact types of the addColumn calls.
class DpiScreenModelTest : public QObject
{
    Q_OBJECT

private slots:
    // Three outcomes are covered: marks the range brings itself are returned as they are, a
    // maximum up to 12000 gets the built-in marks, and a higher one gets marks 4000 apart, counted
    // from min and closed by max.
    void sliderMarks_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QList<int>>("own");
        QTest::addColumn<QList<int>>("expected");

        const QList<int> builtIn = dpi::builtInRange().sliderMarks;
        QTest::newRow("own marks kept") << 200 << 24000 << QList<int>{200, 3000, 24000} << QList<int>{200, 3000, 24000};
        QTest::newRow("up to 12000: built-in") << 200 << 12000 << QList<int>{} << builtIn;
        QTest::newRow("narrow range: built-in") << 400 << 8000 << QList<int>{} << builtIn;
        // Steps from 200 reach 20200; the next one, 24200, would pass the maximum, so 24000 ends
        // the list after a shorter step.
        QTest::newRow("200 to 24000") << 200 << 24000 << QList<int>{}
                                      << QList<int>{200, 4200, 8200, 12200, 16200, 20200, 24000};
        // 100 plus four steps of 4000 is exactly 16100, so the maximum must appear once, not as a
        // step and again as the end.
        QTest::newRow("last step lands on max") << 100 << 16100 << QList<int>{}
                                                << QList<int>{100, 4100, 8100, 12100, 16100};
        // One above the limit is enough for computed marks. The step after 8200 would be 12200, so
        // 12001 closes the list.
        QTest::newRow("max just above 12000") << 200 << 12001 << QList<int>{} << QList<int>{200, 4200, 8200, 12001};
    }

    void sliderMarks()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QList<int>, own);
        QFETCH(QList<int>, expected);
        DpiRange range;
        range.min = min;
        range.max = max;
        range.sliderMarks = own;
        QCOMPARE(dpi::sliderMarks(range), expected);
    }

    // Each row types one value into the selected level. The levels in use are then sorted, and the
    // selection follows the typed value to its new place.
    void commitSortsAndReselects_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<double>("typed");
        QTest::addColumn<QList<int>>("expectedValues");
        QTest::addColumn<int>("expectedSelected");

        const QList<int> shipped{800, 1200, 1600, 2400, 3200, 24000};
        // 1600 becomes 5000, which sorts in between 3200 and 24000, so the selection moves from
        // index 2 to 4.
        QTest::newRow("raised past neighbours") << shipped << 6 << 2 << 5000.0
                                                << QList<int>{800, 1200, 2400, 3200, 5000, 24000} << 4;
        QTest::newRow("lowered to the front") << shipped << 6 << 4 << 300.0
                                              << QList<int>{300, 800, 1200, 1600, 2400, 24000} << 0;
        // 3200 becomes 1200, so indexes 1 and 2 hold the same value after the sort; the selection
        // goes to the lower one.
        QTest::newRow("equal to another level: first of the two") << shipped << 6 << 4 << 1200.0
                                                                  << QList<int>{800, 1200, 1200, 1600, 2400, 24000} << 1;
        // 99999 is limited to 24000, which then stands at indexes 4 and 5, and again the lower one
        // is selected.
        QTest::newRow("above max is limited") << shipped << 6 << 0 << 99999.0
                                              << QList<int>{1200, 1600, 2400, 3200, 24000, 24000} << 4;
        QTest::newRow("below min is limited") << shipped << 6 << 3 << 5.0
                                              << QList<int>{200, 800, 1200, 1600, 3200, 24000} << 0;
        // NaN fails every ordered comparison, so limiting by comparison alone would let it
        // through. It has to become the minimum, 200, which sorts to the front.
        QTest::newRow("empty box becomes min") << shipped << 6 << 1 << std::numeric_limits<double>::quiet_NaN()
                                               << QList<int>{200, 800, 1600, 2400, 3200, 24000} << 0;
        // Cut, not rounded: 1651 would fail this row.
        QTest::newRow("fraction cut to the wire's whole number") << shipped << 6 << 2 << 1650.9
                                                                 << QList<int>{800, 1200, 1650, 2400, 3200, 24000} << 2;
        QTest::newRow("three levels of six") << QList<int>{800, 1600, 2400} << 3 << 0 << 2000.0
                                             << QList<int>{1600, 2000, 2400} << 1;
        // Levels not in use keep their values, and the edited value stays
        // among those shown.
        const QList<int> builtIn{800, 1600, 2400, 3200, 5000, 12000};
        // Only the first three take part: 800, 5000, 2400 becomes 800, 2400, 5000. The hidden
        // 3200, 5000 and 12000 stay at indexes 3 to 5, and the selection is 2 although index 4
        // holds 5000 too.
        QTest::newRow("3 in use, raised above the hidden ones") << builtIn << 3 << 1 << 5000.0
                                                                << QList<int>{800, 2400, 5000, 3200, 5000, 12000} << 2;
        QTest::newRow("3 in use, lowered") << builtIn << 3 << 2 << 500.0
                                           << QList<int>{500, 800, 1600, 3200, 5000, 12000} << 0;
        QTest::newRow("1 in use") << builtIn << 1 << 0 << 20000.0
                                  << QList<int>{20000, 1600, 2400, 3200, 5000, 12000} << 0;
        QTest::newRow("2 in use, equal to a hidden level") << builtIn << 2 << 0 << 3200.0
                                                           << QList<int>{1600, 3200, 2400, 3200, 5000, 12000} << 1;
        // With two levels and a count of 6, the sort has to stop at the end of the list: 2000 and
        // 1600 change places and the selection becomes 1.
        QTest::newRow("a count above the levels is all of them") << QList<int>{800, 1600} << 6 << 0 << 2000.0
                                                                 << QList<int>{1600, 2000} << 1;
        // Index 4 lies outside the two in use, so nothing is sorted: the 5000 there becomes 900
        // and the selection stays.
        QTest::newRow("a level reported beyond those in use is edited in place")
            << builtIn << 2 << 4 << 900.0 << QList<int>{800, 1600, 2400, 3200, 900, 12000} << 4;
    }

    void commitSortsAndReselects()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(double, typed);
        QFETCH(QList<int>, expectedValues);
        QFETCH(int, expectedSelected);

        DpiRange range;
        range.min = 200;
        range.max = 24000;
        const QList<DpiLevel> before = levelsOf(values);
        // The typed number is limited and cut to a whole one first, so the sort only handles a
        // value the range allows.
        const dpi::Commit commit = dpi::commitValue(before, count, selected, dpi::committedValue(typed, range));
        QCOMPARE(valuesOf(commit.levels), expectedValues);
        QCOMPARE(commit.selected, expectedSelected);
        // Colours stay with their positions; only the values move.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(commit.levels.at(i).dpiColor, before.at(i).dpiColor);
    }

    void syncFromBlock_data()
    {
        QTest::addColumn<int>("dpiIndex");
        QTest::addColumn<int>("dpiCount");
        QTest::addColumn<QList<int>>("blockValues");
        QTest::addColumn<int>("expectedSelected");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<QList<int>>("expectedValues");

        const QList<int> shipped{800, 1200, 1600, 2400, 3200, 24000};
        QTest::newRow("plain") << 1 << 6 << shipped << 1 << 6 << shipped;
        // Three levels in use make 2 the highest index, so the reported 5 comes down to 2. The
        // values past the count are taken over all the same.
        QTest::newRow("index beyond count") << 5 << 3 << shipped << 2 << 3 << shipped;
        // The count is raised to 1 and the index to 0, so that one level is left to be selected.
        QTest::newRow("negative index, no count") << -1 << 0 << shipped << 0 << 1 << shipped;
        // A 0 in the block counts as no value: the second level keeps the 1600 it had, while its
        // neighbours take theirs from the block.
        QTest::newRow("a zero value keeps the level's own")
            << 0 << 6 << QList<int>{900, 0, 1700, 2500, 3300, 20000} << 0 << 6
            << QList<int>{900, 1600, 1700, 2500, 3300, 20000};
    }

    void syncFromBlock()
    {
        QFETCH(int, dpiIndex);
        QFETCH(int, dpiCount);
        QFETCH(QList<int>, blockValues);
        QFETCH(int, expectedSelected);
        QFETCH(int, expectedCount);
        QFETCH(QList<int>, expectedValues);

        MouseConfig block;
        block.dpi_index = dpiIndex;
        block.dpi_count = dpiCount;
        for (int i = 0; i < blockValues.size(); ++i)
            block.*MouseConfig::dpiValueFields[std::size_t(i)] = blockValues.at(i);
        // Built-in levels: 800, 1600, 2400, 3200, 5000, 12000.
        const dpi::BlockSync sync = dpi::syncFromBlock(dpi::builtInLevels(), block);
        QCOMPARE(sync.selected, expectedSelected);
        QCOMPARE(sync.count, expectedCount);
        QCOMPARE(valuesOf(sync.levels), expectedValues);
    }

    // Level and rate are given as indexes. The text shows the level plus one, and rates 0 to 3
    // read 125, 250, 500 and 1000.
    void toastTexts_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("withBlock");
        QTest::addColumn<QString>("description");

        QTest::newRow("block value, 1000 Hz") << 1 << 3 << true
                                              << "DPI level:2\n\nDPI value:1200\n\nRate of return:1000";
        // The third field of the block is 0, so the value comes from the third built-in level,
        // 2400.
        QTest::newRow("zero in block: built-in level") << 2 << 0 << true
                                                       << "DPI level:3\n\nDPI value:2400\n\nRate of return:125";
        QTest::newRow("no block: built-in level") << 4 << 2 << false
                                                  << "DPI level:5\n\nDPI value:5000\n\nRate of return:500";
        // Index 4 is past the four known rates, so the text carries the index in brackets instead
        // of a rate.
        QTest::newRow("unknown rate index") << 0 << 4 << true
                                            << "DPI level:1\n\nDPI value:800\n\nRate of return:未知(4)";
        // The number shown still follows the report, 7 plus one, while the value falls back to
        // 800, the first level's.
        QTest::newRow("level beyond six") << 7 << 1 << true
                                          << "DPI level:8\n\nDPI value:800\n\nRate of return:250";
    }

    void toastTexts()
    {
        QFETCH(int, level);
        QFETCH(int, rate);
        QFETCH(bool, withBlock);
        QFETCH(QString, description);

        SessionRig rig; // English
        // Declared ahead of the toast, whose callback reads it by reference. The 0 in the third
        // field stands for a level without a value.
        MouseConfig block;
        block.dpi1_value = 800;
        block.dpi2_value = 1200;
        block.dpi3_value = 0;
        DpiLevelToast toast([&]() -> std::optional<MouseConfig> {
            return withBlock ? std::optional<MouseConfig>(block) : std::nullopt;
        });
        toast.setLanguage(&rig.i18n);
        const NotificationService::Toast shown = toast.toastFor(level, rate);
        QCOMPARE(shown.description, description);
        QCOMPARE(shown.title, QStringLiteral("Mouse information has been updated"));
        QCOMPARE(shown.status, NotificationService::success);
        QCOMPARE(shown.position, NotificationService::bottomRight);
        QCOMPARE(shown.durationMs, 3000);
        QVERIFY(shown.isClosable);
        QVERIFY(!shown.withTopMargin);
    }

    // A report less than 500 ms after the last accepted one is dropped; a gap of exactly 500 ms is
    // enough to be accepted.
    void toastDebounce_data()
    {
        QTest::addColumn<QList<int>>("reportTimes");
        QTest::addColumn<int>("expectedToasts");

        QTest::newRow("200 ms apart: one") << QList<int>{1000, 1200} << 1;
        QTest::newRow("600 ms apart: two") << QList<int>{1000, 1600} << 2;
        QTest::newRow("exactly 500 ms apart: two") << QList<int>{1000, 1500} << 2;
        // 1400 is dropped, 400 ms after 1000. 1600 is accepted because it is measured from 1000,
        // not from the dropped 1400, and 1900 is dropped again, 300 ms after 1600.
        QTest::newRow("measured from the last accepted") << QList<int>{1000, 1400, 1600, 1900} << 2;
        // A report at time 0 must count as the first one, so a last accepted time of 0 cannot
        // double as the sign that there was none.
        QTest::newRow("first report at clock 0") << QList<int>{0} << 1;
    }

    void toastDebounce()
    {
        QFETCH(QList<int>, reportTimes);
        QFETCH(int, expectedToasts);

        // The toast's clock reads this variable, so the gaps in a row hold exactly however slowly
        // the test runs. The delay before a toast appears does not depend on it, hence the polling
        // at the end.
        qint64 now = 0;
        QList<NotificationService::Toast> shown;
        DpiLevelToast toast([] { return std::nullopt; });
        toast.setClock([&now] { return now; });
        toast.setSink([&shown](const NotificationService::Toast &t) { shown.append(t); });
        for (int time : reportTimes) {
            now = time;
            toast.handleReport(0, 3);
        }
        // Nothing until the delay has passed.
        QVERIFY(shown.isEmpty());
        QTRY_COMPARE(shown.size(), expectedToasts);
    }

    // The second report comes at 5100, only 100 ms after the first, and would be dropped if the
    // accepted time survived. Installing again clears it, so both are shown.
    void reinstallForgetsTheLastAcceptedTime()
    {
        SessionRig rig;
        sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
        QVERIFY(rig.connect());
        const auto mouse = rig.session->connectedMouse();

        qint64 now = 5000;
        int shown = 0;
        DpiLevelToast toast([] { return std::nullopt; });
        toast.setClock([&now] { return now; });
        toast.setSink([&shown](const NotificationService::Toast &) { ++shown; });
        toast.install(mouse);
        QVERIFY(mouse->onChangeDpiAndReportRate);
        mouse->onChangeDpiAndReportRate(1, 3);
        now += 100;
        toast.install(mouse);
        mouse->onChangeDpiAndReportRate(2, 3);
        QTRY_COMPARE(shown, 2);

        // A report from the mouse reaches the installed callback.
        firmware->pressDpiButton();
        // The button's report has to be judged at 6100, since at 5100 it would fall together with
        // the last accepted one and be dropped.
        now += 1000;
        QTRY_COMPARE(shown, 3);

        toast.remove();
        QVERIFY(!mouse->onChangeDpiAndReportRate);
    }

    // The callback sits on the mouse, which outlives the model's use of the session. Letting go of
    // the session therefore has to clear it, or later reports would still call into this model's
    // toast.
    void screenInstallsAndRemovesTheToast()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        const auto mouse = screen.rig.session->connectedMouse();
        QVERIFY(mouse->onChangeDpiAndReportRate);
        screen.model.setSession(nullptr);
        QVERIFY(!mouse->onChangeDpiAndReportRate);
    }

    // One edit is followed through the model, the session's block, the profile's stored config and
    // the mouse. 1600 becomes 5000 and sorts to index 4, so the old fourth and fifth levels move
    // down by one and dpi3_value becomes 2400.
    void commitWritesSessionProfileAndMouse()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        DeviceSession &session = *screen.rig.session;
        QCOMPARE(valuesOf(screen.model.levels()), (QList<int>{800, 1200, 1600, 2400, 3200, 24000}));
        QCOMPARE(screen.model.count(), 6);

        screen.model.selectLevel(2);
        const qint64 before = screen.firmware->framesReceived();
        screen.model.typeValue(QStringLiteral("5000"));
        QCOMPARE(screen.model.editText(), QStringLiteral("5000"));
        screen.model.commitEdit();

        const QList<int> expected{800, 1200, 2400, 3200, 5000, 24000};
        QCOMPARE(valuesOf(screen.model.levels()), expected);
        QCOMPARE(screen.model.selected(), 4);
        QCOMPARE(screen.model.sliderValue(), 5000);
        // Colours stay with positions, so the selected colour changes along with the index.
        QCOMPARE(screen.model.selectedColor(), screen.model.levels().at(4).dpiColor);
        QCOMPARE(session.mouseConfigInfo()->dpi_index, 4);
        QCOMPARE(session.mouseConfigInfo()->dpi5_value, 5000);
        const auto stored = session.profile()->profiles().at(session.profileIndex()).defaultConfig();
        QVERIFY(stored);
        QCOMPARE(stored->dpi_index, 4);
        QCOMPARE(stored->dpi3_value, 2400);
        QVERIFY(screen.waitForFrames(before));
        // That a frame has arrived does not show that the mouse holds the new levels, so the
        // stored values are polled as well.
        QTRY_COMPARE(storedValues(*screen.firmware), expected);
        QCOMPARE(screen.firmware->settings()->dpi_index, 4);
    }

    // Both commits write, although nothing changes between them, and the two frames carry the same
    // bytes. 1700.6 is cut to 1700, which lies between 1200 and 2400 and so stays the third level.
    void enterThenFocusLossWritesTwice()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        const qint64 before = screen.firmware->framesReceived();
        QSignalSpy frames(screen.firmware, &sim::MouseFirmware::frameReceived);
        screen.model.typeValue(QStringLiteral("1700."));
        QCOMPARE(screen.model.editText(), QStringLiteral("1700.")); // shown as typed
        screen.model.typeValue(QStringLiteral("1700.6"));
        screen.model.commitEdit(); // Enter released
        screen.model.commitEdit(); // focus lost
        QVERIFY(screen.waitForFrames(before, 2));
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0).at(0).toByteArray(), frames.at(1).at(0).toByteArray());
        QCOMPARE(screen.model.editText(), QStringLiteral("1700"));
        QCOMPARE(screen.rig.session->mouseConfigInfo()->dpi3_value, 1700);
    }

    void selectingALevelWritesItsIndex()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        const qint64 before = screen.firmware->framesReceived();
        screen.model.selectLevel(5);
        QCOMPARE(screen.model.sliderValue(), 24000);
        QCOMPARE(screen.model.editText(), QStringLiteral("24000"));
        QCOMPARE(screen.rig.session->mouseConfigInfo()->dpi_index, 5);
        QVERIFY(screen.waitForFrames(before));
        QTRY_COMPARE(screen.firmware->settings()->dpi_index, 5);
    }

    void draggingShowsAndReleaseCommits()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        const MouseConfig before = *screen.rig.session->mouseConfigInfo();
        // The two limits apply at different times: the minimum during the drag, the maximum only
        // on release. Until then 30000 is shown as it is.
        screen.model.dragSlider(50);
        QCOMPARE(screen.model.sliderValue(), 200); // never below min
        screen.model.dragSlider(30000);
        QCOMPARE(screen.model.editText(), QStringLiteral("30000"));
        QCOMPARE(*screen.rig.session->mouseConfigInfo(), before); // nothing written yet
        // The third level becomes 24000 and sorts up to index 4, next to the 24000 already there,
        // so both the fifth and the sixth field hold it.
        screen.model.releaseSlider(30000);
        QCOMPARE(screen.model.sliderValue(), 24000);
        QCOMPARE(screen.rig.session->mouseConfigInfo()->dpi6_value, 24000);
        QCOMPARE(screen.rig.session->mouseConfigInfo()->dpi5_value, 24000);
    }

    void followsTheLevelTheMouseReports()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        // Read from the mouse rather than taken as 2, because start() hands its block to the
        // session. After the last level the button goes on with the first, hence the remainder by
        // 6.
        const int level = screen.firmware->activeDpiLevel();
        const qint64 framesBefore = screen.firmware->framesReceived();
        screen.firmware->pressDpiButton();
        QTRY_COMPARE(screen.model.selected(), (level + 1) % 6);
        QCOMPARE(screen.model.sliderValue(), screen.model.levels().at(screen.model.selected()).dpiValue);
        // The session's block and the profile follow the mouse, so that the
        // next write does not undo the button; nothing goes to the mouse.
        QCOMPARE(screen.rig.session->mouseConfigInfo()->dpi_index, (level + 1) % 6);
        const DeviceSession &session = *screen.rig.session;
        QCOMPARE(session.profile()->profiles().at(session.profileIndex()).defaultConfig()->dpi_index, (level + 1) % 6);
        // Lets anything still queued run first, so that a write caused by the report would show in
        // the count.
        QCoreApplication::processEvents();
        QCOMPARE(screen.firmware->framesReceived(), framesBefore);
    }

    // Two presses of the mouse's DPI button 200 ms apart give one toast, even
    // though each moves the session's settings block.
    void buttonPressesCloseTogetherGiveOneToast()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        qint64 now = 10000;
        int shown = 0;
        screen.model.levelToast().setClock([&now] { return now; });
        screen.model.levelToast().setSink([&shown](const NotificationService::Toast &) { ++shown; });
        const int level = screen.firmware->activeDpiLevel();
        screen.firmware->pressDpiButton();
        // Waits until the session has taken the first report before the clock moves on; otherwise
        // that report could be judged at 10200 and the gap would be lost.
        QTRY_COMPARE(screen.rig.session->mouseDpi(), (level + 1) % 6);
        now += 200;
        screen.firmware->pressDpiButton();
        QTRY_COMPARE(screen.rig.session->mouseDpi(), (level + 2) % 6);
        QTRY_COMPARE(shown, 1);
        // The clock is now at 10800, 800 ms after the report accepted at 10000, so the third press
        // gives a toast of its own.
        now += 600;
        screen.firmware->pressDpiButton();
        QTRY_COMPARE(shown, 2);
    }

    // Whatever the number of levels in use and whichever of them is edited,
    // the edited value stays shown and selected, and the mouse is told a
    // level it uses.
    void editingALevelInUseKeepsItShownAndSelected_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        // Covers each position within each count, 1 + 2 + 3 + 4 + 5 + 6 = 21 rows.
        for (int count = 1; count <= 6; ++count) {
            for (int position = 0; position < count; ++position)
                QTest::addRow("%d in use, level %d edited", count, position + 1) << count << position;
        }
    }

    void editingALevelInUseKeepsItShownAndSelected()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        ConnectedScreen screen;
        QVERIFY(screen.start());
        DeviceSession &session = *screen.rig.session;
        MouseConfig block = *session.mouseConfigInfo();
        block.dpi_count = count;
        block.dpi_index = position;
        session.setDpiSyncData(true);
        session.setMouseConfigInfo(block);
        QTRY_VERIFY(!session.dpiSyncData());
        QCOMPARE(screen.model.count(), count);
        QCOMPARE(screen.model.selected(), position);
        const QList<int> hiddenBefore = valuesOf(screen.model.levels()).mid(count);

        // Above every level, so a sort over all six would carry it past the
        // hidden ones.
        const qint64 before = screen.firmware->framesReceived();
        // With 3 in use and the second edited, 800, 5000, 1600 becomes 800, 1600, 5000 and the
        // selection goes from 1 to 2. The hidden 2400, 3200 and 24000 stay where they are.
        screen.model.typeValue(QStringLiteral("5000"));
        screen.model.commitEdit();

        const int selected = screen.model.selected();
        QVERIFY2(selected >= 0 && selected < count, qPrintable(QString::number(selected)));
        QCOMPARE(screen.model.levels().at(selected).dpiValue, 5000);
        QCOMPARE(screen.model.editText(), QStringLiteral("5000"));
        QCOMPARE(valuesOf(screen.model.levels()).mid(count), hiddenBefore);
        const QList<int> inUse = valuesOf(screen.model.levels()).mid(0, count);
        QVERIFY(std::is_sorted(inUse.cbegin(), inUse.cend()));
        QCOMPARE(session.mouseConfigInfo()->dpi_index, selected);
        QVERIFY(screen.waitForFrames(before));
        QTRY_COMPARE(screen.firmware->settings()->dpi_index, selected);
        // An index at or past the count would name a level that the mouse has been told is not in
        // use.
        QVERIFY(screen.firmware->settings()->dpi_index < screen.firmware->settings()->dpi_count);
        QCOMPARE(storedValues(*screen.firmware), valuesOf(screen.model.levels()));
    }

    void syncRunsWhenTheSessionAsks()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        DeviceSession &session = *screen.rig.session;
        MouseConfig block = *session.mouseConfigInfo();
        // Index 5 does not fit a count of 3 and is brought down to 2 on the screen. The 0 for the
        // second level leaves the 1200 shown there in place.
        block.dpi_index = 5;
        block.dpi_count = 3;
        block.dpi2_value = 0;
        block.dpi1_value = 900;
        // Flag first, block after, as the session's flows do.
        session.setDpiSyncData(true);
        session.setMouseConfigInfo(block);
        QTRY_VERIFY(!session.dpiSyncData());
        QCOMPARE(screen.model.count(), 3);
        QCOMPARE(screen.model.selected(), 2);
        QCOMPARE(screen.model.levels().at(0).dpiValue, 900);
        QCOMPARE(screen.model.levels().at(1).dpiValue, 1200); // kept
        QCOMPARE(session.mouseConfigInfo()->dpi2_value, 0);    // the record keeps its 0

        // Without the flag, a changed block leaves the screen alone.
        block.dpi1_value = 950;
        session.setMouseConfigInfo(block);
        // Gives a sync that might have been queued the chance to run, so the check below would
        // notice it.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(screen.model.levels().at(0).dpiValue, 900);

        // A profile change asks for a sync.
        session.setProfileIndex(1);
        // The block passed over before is still the session's, so the sync now brings in its 950.
        QTRY_COMPARE(screen.model.levels().at(0).dpiValue, 950);
    }

    void followsABlockMergedWithAnotherProgramsChange()
    {
        // A write of this program kept the first level another program had
        // set meanwhile: the screen shows it, and its next commit keeps it.
        ConnectedScreen screen;
        QVERIFY(screen.start());
        DeviceSession &session = *screen.rig.session;
        MouseConfig merged = *session.mouseConfigInfo();
        merged.dpi1_value = 900;
        // Stands in for the mouse object's report of a merged write. The model has to take it over
        // without the sync flag being raised here.
        emit session.connectedMouse()->settingsMerged(merged);
        QTRY_COMPARE(screen.model.levels().at(0).dpiValue, 900);
        QCOMPARE(session.mouseConfigInfo()->dpi1_value, 900);

        const qint64 before = screen.firmware->framesReceived();
        screen.model.selectLevel(3);
        screen.model.commitValue(2500);
        // The selection and the value are a write each. The mouse must end up with 900 as its
        // first level next to the new 2500, so a commit must not bring back the 800 from before
        // the merge.
        QVERIFY(screen.waitForFrames(before, 2));
        QTRY_COMPARE(storedValues(*screen.firmware), (QList<int>{900, 1200, 1600, 2500, 3200, 24000}));
    }

    void restoreDefaults()
    {
        ConnectedScreen screen;
        QVERIFY(screen.start());
        DeviceSession &session = *screen.rig.session;
        screen.model.selectLevel(0);
        // 800 becomes 20000 and sorts to index 4, so both the values and the selection differ from
        // the defaults before the restore.
        screen.model.commitValue(20000);
        QVERIFY(screen.model.selected() != 2);
        const qint64 before = screen.firmware->framesReceived();
        screen.model.restoreDefaults();
        // These are the levels of the connected model, not the built-in ones, which have 1600 in
        // second place and end at 12000.
        QCOMPARE(valuesOf(screen.model.levels()), (QList<int>{800, 1200, 1600, 2400, 3200, 24000}));
        QCOMPARE(screen.model.selected(), 2);
        QCOMPARE(screen.model.count(), 6);
        QCOMPARE(screen.model.sliderValue(), 1600);
        QCOMPARE(session.mouseConfigInfo()->dpi_index, 2);
        QCOMPARE(session.mouseConfigInfo()->dpi_count, 6);
        QVERIFY(screen.waitForFrames(before));
        QTRY_COMPARE(storedValues(*screen.firmware), (QList<int>{800, 1200, 1600, 2400, 3200, 24000}));
    }

    void withoutModelLevelsNothingButALine()
    {
        SessionRig rig; // never connected: no model levels
        I18nSingleton::setInstance(&rig.i18n);
        DpiScreenModel model;
        model.setSession(rig.session.get());
        QCOMPARE(model.levelCount(), 0); // "No DPI groups available."
        // Has to stand before the call that logs. Qt Test also fails the test if the message does
        // not come, so this checks the early return too.
        QTest::ignoreMessage(QtInfoMsg, "mouseDPIGroups is empty or not loaded, cannot reset to defaults.");
        model.restoreDefaults();
        // levelCount() is 0 here while count() and selected() still have their starting values,
        // which the refused restore must leave alone.
        QCOMPARE(model.count(), 6);
        QCOMPARE(model.selected(), 2);
    }

    // The commit changes the first level on the screen to 700, but with no mouse connected the
    // update stops before the session's block, which must stay equal to the one set here.
    void withoutMouseOnlyTheScreenChanges()
    {
        SessionRig rig;
        I18nSingleton::setInstance(&rig.i18n);
        DpiScreenModel model;
        model.setSession(rig.session.get());
        MouseConfig block;
        block.dpi_index = 0;
        block.dpi_count = 6;
        rig.session->setMouseConfigInfo(block);
        QTRY_VERIFY(!rig.session->dpiSyncData());
        QTest::ignoreMessage(QtInfoMsg, "connectedMouse is null, updateMouseConfigData skipped.");
        model.commitValue(700);
        QCOMPARE(model.sliderValue(), 700);
        QCOMPARE(*rig.session->mouseConfigInfo(), block);
    }
};

// A QCoreApplication is enough: no window is opened, and the timers and queued signals polled for
// above only need an event loop.
QTEST_GUILESS_MAIN(DpiScreenModelTest)
#include "tst_dpiscreenmodel.moc"
