/*
 * Checks PerformanceModel without a window, against a device session connected to a simulated
 * mouse. ConnectedPanel does the common preparation: it connects, lets the test alter the
 * session's settings block, and only then attaches the model, so the first sync already sees those
 * values. After that the tests call the model as the panel would and compare its getters, the
 * session's block and, where it matters, the settings stored in the firmware. The session changes
 * at once while the mouse follows through its frames, so firmware checks wait for a frame count
 * taken before the write.
 */
#include "../../session/SessionRig.h"

#include "device/sim/SimulatedMousePreset.h"
#include "device/sim/StoredSettings.h"
#include "performance/PerformanceModel.h"

#include <QTest>

using namespace pelmar;
using sim::SimulatedMousePreset;

namespace {

// A connected session over the simulated mouse on its cable, with a panel
// model synced from a settings block set up by the test.
struct ConnectedPanel
{
    // The order of the members matters: the firmware pointer is initialised from the rig, so the
    // rig comes first. Members are destroyed in reverse, so the model goes before the session it
    // was given.
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    PerformanceModel model;

    // Must succeed before any other use, since block() dereferences settings that exist only after
    // connecting. An empty setUp leaves the block as it came from the mouse. Returns false if the
    // connection fails, with the model still unattached.
    bool start(bool full, const std::function<void(MouseConfig &)> &setUp = {})
    {
        if (!rig.connect())
            return false;
        if (setUp) {
            // Works on a copy and hands it back whole, because the session takes a complete block
            // and not single fields.
            MouseConfig block = *rig.session->mouseConfigInfo();
            setUp(block);
            rig.session->setMouseConfigInfo(block);
        }
        // The panel's first sync sees the block as set up.
        model.setFull(full);
        // The variant was set first, so the sync triggered here already runs for the right panel.
        model.setSession(rig.session.get());
        return true;
    }

    // Returns a copy, so a block kept as "before" does not change with later writes.
    MouseConfig block() const { return *rig.session->mouseConfigInfo(); }

    // The mouse's memory once it has taken every frame queued so far.
    std::optional<sim::StoredSettings> stored(qint64 framesBefore, qint64 frames = 1)
    {
        // framesBefore must be read before the write under test. With 20 frames before and 4
        // writes expected, this waits until the mouse has received 24. If they do not arrive in
        // time the result is empty, which callers check before using it.
        if (!QTest::qWaitFor([&] { return firmware->framesReceived() >= framesBefore + frames; }))
            return std::nullopt;
        return firmware->settings();
    }
};

} // namespace

class PerformanceModelTest : public QObject
{
    Q_OBJECT

private slots:
    void variantByProductName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("full");
        // The names come in pairs with and without "Pro", and just the "Pro" one selects the full
        // panel. The last two rows show that an empty name means basic and that lower-case "pro"
        // does not match.
        QTest::newRow("K8 V2 Pro") << "Gaming K8 V2 Pro Wireless" << true;
        QTest::newRow("K8 V2 alone") << "Gaming K8 V2 Wireless" << false;
        QTest::newRow("N5 Pro") << "N5 Pro Mouse" << true;
        QTest::newRow("N5 alone") << "N5 Mouse" << false;
        QTest::newRow("empty before connect") << "" << false;
        QTest::newRow("case matters") << "n5 pro" << false;
    }

    void variantByProductName()
    {
        QFETCH(QString, name);
        QFETCH(bool, full);
        QCOMPARE(PerformanceVariants::isFull(name), full);
    }

    void syncFromBlock_data()
    {
        QTest::addColumn<int>("sensorFlag");
        QTest::addColumn<int>("lodValue");
        QTest::addColumn<int>("highspeed");
        QTest::addColumn<int>("reportRate");
        // The sensor states are listed in the order ripple (bit 16), line (bit 1), motion sync
        // (bit 32).
        QTest::addColumn<QList<bool>>("sensors");
        QTest::addColumn<int>("lodChoice");
        QTest::addColumn<bool>("esports");
        QTest::addColumn<int>("polling");

        // 53 is 32 + 16 + 4 + 1, so all three sensors are on and the 4 belongs to none of them. A
        // stored lift-off of 1 is choice 0, and a highspeed value of 3 counts as on.
        QTest::newRow("all sensor bits and more") << 53 << 1 << 3 << 2 << QList<bool>{true, true, true} << 0 << true << 2;
        QTest::newRow("ripple only") << 16 << 2 << 0 << 0 << QList<bool>{true, false, false} << 1 << false << 0;
        // Values with no matching choice: a lift-off of 3 and a rate of -1 both give choice -1,
        // meaning none is selected. A highspeed value of 2 counts as off.
        QTest::newRow("other bits only") << 4 << 3 << 2 << -1 << QList<bool>{false, false, false} << -1 << false << -1;
        QTest::newRow("motion sync, lod 0") << 32 << 0 << 1 << 3 << QList<bool>{false, false, true} << -1 << true << 3;
    }

    void syncFromBlock()
    {
        QFETCH(int, sensorFlag);
        QFETCH(int, lodValue);
        QFETCH(int, highspeed);
        QFETCH(int, reportRate);
        QFETCH(QList<bool>, sensors);
        QFETCH(int, lodChoice);
        QFETCH(bool, esports);
        QFETCH(int, polling);

        ConnectedPanel panel;
        QVERIFY(panel.start(true, [&](MouseConfig &block) {
            block.sensor_flag = sensorFlag;
            block.lod_value = lodValue;
            block.highspeed_mode = highspeed;
            block.report_rate = reportRate;
            // These two fields are the same for all rows and are expected back unchanged from the
            // model, without any conversion.
            block.key_respond = 7;
            block.scroll_flag = 1;
        }));
        QCOMPARE(panel.model.sensorStates(), sensors);
        QCOMPARE(panel.model.lodChoice(), lodChoice);
        QCOMPARE(panel.model.esports(), esports);
        QCOMPARE(panel.model.pollingChoice(), polling);
        QCOMPARE(panel.model.debounceValue(), 7);
        QCOMPARE(panel.model.scrollChoice(), 1);
    }

    void sensorWritesKeepOnlyItsBits_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("written");
        // Turning ripple off removes 16 from 53, and the foreign 4 is dropped as well: 32 + 1
        // leaves 33.
        QTest::newRow("ripple off from 53") << 53 << 0 << 33;
        QTest::newRow("line on from 0") << 0 << 1 << 1;
        // The flag is rebuilt from the three switches, so the 4 disappears although the toggled
        // row has nothing to do with it.
        QTest::newRow("motion sync on, stray bit dropped") << 4 << 2 << 32;
        QTest::newRow("ripple on beside line") << 1 << 0 << 17;
    }

    void sensorWritesKeepOnlyItsBits()
    {
        QFETCH(int, before);
        QFETCH(int, row);
        QFETCH(int, written);
        ConnectedPanel panel;
        QVERIFY(panel.start(true, [&](MouseConfig &block) { block.sensor_flag = before; }));
        const qint64 frames = panel.firmware->framesReceived();
        panel.model.toggleSensor(row);
        // The session's block is already updated when the call returns; the mouse's copy has to be
        // waited for.
        QCOMPARE(panel.block().sensor_flag, written);
        const auto stored = panel.stored(frames);
        QVERIFY(stored);
        QCOMPARE(stored->sensor_flag, written);
    }

    void esportsToggles()
    {
        ConnectedPanel panel;
        // Starts from 3 to show that the old value is not remembered: switching off writes 0, and
        // switching on again writes 1, not 3.
        QVERIFY(panel.start(true, [](MouseConfig &block) { block.highspeed_mode = 3; }));
        QVERIFY(panel.model.esports());
        panel.model.toggleEsports();
        QCOMPARE(panel.block().highspeed_mode, 0);
        QVERIFY(!panel.model.esports());
        panel.model.toggleEsports();
        QCOMPARE(panel.block().highspeed_mode, 1);
    }

    void sleepRememberedTime_data()
    {
        QTest::addColumn<int>("blockSleep");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("writes");
        // "remembered" is the sleep time that unticking never-sleep brings back. "writes" lists
        // the block's sleep value after each step except the "l" steps.
        QTest::addColumn<int>("remembered");

        // Steps: "r<v>" release at v, "t" tick never-sleep, "u" untick, "l<v>" a block with sleep v arrives.
        QTest::newRow("0 after connect, untick writes 10") << 0 << "u" << QList<int>{10} << 10;
        QTest::newRow("release 30, tick, untick") << 5 << "r30 t u" << QList<int>{30, 0, 30} << 30;
        // Releasing at 25 makes 25 the remembered time. The loaded block shows 40 on the slider
        // but does not replace it, so tick writes 0 and untick writes 25.
        QTest::newRow("remembered 25 survives a loaded 40") << 5 << "r25 l40 t u" << QList<int>{25, 0, 25} << 25;
        QTest::newRow("release at 0 remembers 10") << 20 << "r0 u" << QList<int>{0, 10} << 10;
        // Unlike the 25 above, a remembered 10 gives way to a loaded value: 45 is taken over, and
        // unticking writes 45.
        QTest::newRow("block taken while remembered is 10") << 10 << "l45 t u" << QList<int>{0, 45} << 45;
    }

    void sleepRememberedTime()
    {
        QFETCH(int, blockSleep);
        QFETCH(QString, steps);
        QFETCH(QList<int>, writes);
        QFETCH(int, remembered);

        ConnectedPanel panel;
        QVERIFY(panel.start(false, [&](MouseConfig &block) { block.sleep_light = blockSleep; }));
        QCOMPARE(panel.model.neverSleep(), blockSleep == 0);
        QCOMPARE(panel.model.sleepValue(), blockSleep);

        QList<int> written;
        // A step is one letter, with a number behind it for "r" and "l". For "t" and "u" the
        // number part is empty and converts to 0, which those cases do not use.
        for (const QString &step : steps.split(u' ')) {
            const int value = step.mid(1).toInt();
            switch (step.at(0).toLatin1()) {
            case 'r':
                panel.model.releaseSleep(value);
                break;
            case 't':
                panel.model.setNeverSleepChecked(true);
                QCOMPARE(panel.model.sleepValue(), 0);
                break;
            case 'u':
                panel.model.setNeverSleepChecked(false);
                break;
            case 'l': {
                MouseConfig block = panel.block();
                block.sleep_light = value;
                panel.rig.session->setMouseConfigInfo(block);
                QCOMPARE(panel.model.sleepValue(), value);
                // Continues the loop over the steps, not the switch. A block arriving from outside
                // is no write by the panel, so it must not be added to the list.
                continue;
            }
            }
            // A block without a sleep time is recorded as -1, which cannot be mistaken for the 0
            // of never sleep.
            written.append(panel.block().sleep_light.value_or(-1));
        }
        QCOMPARE(written, writes);
        QCOMPARE(panel.model.rememberedSleep(), remembered);
    }

    void draggingSleepWritesNothing()
    {
        ConnectedPanel panel;
        QVERIFY(panel.start(false, [](MouseConfig &block) { block.sleep_light = 12; }));
        const MouseConfig before = panel.block();
        // Dragging changes just what the model shows, including the never-sleep state at 0. The
        // whole block is compared afterwards, so a write to any field would be noticed.
        panel.model.dragSleep(0);
        QVERIFY(panel.model.neverSleep());
        panel.model.dragSleep(40);
        QVERIFY(!panel.model.neverSleep());
        QCOMPARE(panel.model.sleepValue(), 40);
        QCOMPARE(panel.block(), before);
    }

    void debounceWritesEveryValue()
    {
        ConnectedPanel panel;
        QVERIFY(panel.start(true, [](MouseConfig &block) { block.key_respond = 8; }));
        const qint64 frames = panel.firmware->framesReceived();
        // Created after start(), so setting up the block with 8 is not counted. The four values 9
        // to 12 each differ from the one before and must give four changes.
        QSignalSpy changes(panel.rig.session.get(), &DeviceSession::mouseConfigInfoChanged);
        for (int ms = 9; ms <= 12; ++ms)
            panel.model.changeDebounce(ms);
        QCOMPARE(changes.size(), 4);
        const auto stored = panel.stored(frames, 4);
        QVERIFY(stored);
        QCOMPARE(stored->key_respond, 12);
    }

    void choicesWriteTheirField_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("polling 250") << "polling" << 1 << "report_rate" << 1;
        QTest::newRow("scroll reverse") << "scroll" << 1 << "scroll_flag" << 1;
        QTest::newRow("click wake-up") << "wakeup" << 0 << "wakeup_flag" << 0;
        QTest::newRow("lift-off 2mm") << "liftOff" << 1 << "lod_value" << 2;
        QTest::newRow("lift-off 1mm") << "liftOff" << 0 << "lod_value" << 1;
    }

    void choicesWriteTheirField()
    {
        QFETCH(QString, control);
        QFETCH(int, code);
        QFETCH(QString, field);
        QFETCH(int, value);
        // ConnectedPanel is not used here because it sits on the cable, where the basic panel
        // refuses to change the polling rate.
        SessionRig rig;
        rig.addMouse(SimulatedMousePreset::dongle()); // the receiver: all four rates
        QVERIFY(rig.connect());
        PerformanceModel model;
        model.setFull(control == QLatin1String("liftOff"));
        model.setSession(rig.session.get());
        MouseConfig block = *rig.session->mouseConfigInfo();
        // These starting values differ from what the data rows write to the same fields, so each
        // row makes a real change: the rate goes from 3 to 1, for example, and the lift-off from 3
        // to 2 or 1.
        block.lod_value = 3;
        block.wakeup_flag = 1;
        block.scroll_flag = 0;
        block.report_rate = 3;
        rig.session->setMouseConfigInfo(block);
        const MouseConfig before = *rig.session->mouseConfigInfo();

        // Builds the method name from the control: "polling" becomes "choosePolling" and "liftOff"
        // becomes "chooseLiftOff".
        const QByteArray method = "choose" + control.left(1).toUpper().toLatin1() + control.mid(1).toLatin1();
        // The method is called by name, which fails if the model has no invokable method so named,
        // and the test stops here with it.
        QVERIFY(QMetaObject::invokeMethod(&model, method.constData(), Q_ARG(int, code)));
        const nlohmann::ordered_json after = rig.session->mouseConfigInfo()->toJson();
        QCOMPARE(after.at(field.toStdString()).get<int>(), value);
        // Every other field travels unchanged.
        nlohmann::ordered_json expected = before.toJson();
        expected[field.toStdString()] = value;
        // Comparing the whole text works because ordered_json keeps the keys in place, and
        // assigning to an existing key does not move it.
        QCOMPARE(QString::fromStdString(after.dump()), QString::fromStdString(expected.dump()));
    }

    void cableBasicPanelFixesTheRate()
    {
        ConnectedPanel panel; // on the cable
        QVERIFY(panel.start(false, [](MouseConfig &block) { block.report_rate = 1; }));
        QVERIFY(panel.model.fixedCableRate());
        const MouseConfig before = panel.block();
        // On the cable's basic panel the choice is ignored, and the complete block must stay as it
        // was.
        panel.model.choosePolling(3);
        QCOMPARE(panel.block(), before);

        // A second model on the same session, this time as the full panel: the cable alone does
        // not fix the rate.
        PerformanceModel full;
        full.setFull(true);
        full.setSession(panel.rig.session.get());
        QVERIFY(!full.fixedCableRate());
    }

    void reportedRateMovesOnlyTheChoice()
    {
        ConnectedPanel panel;
        QVERIFY(panel.start(true, [](MouseConfig &block) { block.report_rate = 3; }));
        // The mouse reports the new rate by itself, so it reaches the model through the event loop
        // and has to be waited for.
        panel.firmware->changeReportRate(1);
        QTRY_COMPARE(panel.model.pollingChoice(), 1);
        // The next write of any field still carries the session block's rate.
        panel.model.chooseScroll(1);
        QCOMPARE(panel.block().report_rate, panel.rig.session->mouseConfigInfo()->report_rate);
    }

    void withoutMouseSwitchesStayAndOthersMove()
    {
        SessionRig rig; // no mouse
        PerformanceModel model;
        model.setFull(true);
        model.setSession(rig.session.get());
        QVERIFY(!model.canWrite());
        // Without a mouse the two toggles do nothing, while the choices and the slider below still
        // move in the model. No settings block may come into being from either.
        model.toggleSensor(0);
        model.toggleEsports();
        // The extra parentheses keep the commas of the list from being read as separators between
        // macro arguments.
        QCOMPARE(model.sensorStates(), (QList<bool>{false, false, false}));
        QVERIFY(!model.esports());
        model.chooseScroll(1);
        model.releaseSleep(30);
        model.chooseLiftOff(1);
        QCOMPARE(model.scrollChoice(), 1);
        QCOMPARE(model.sleepValue(), 30);
        QCOMPARE(model.lodChoice(), 1);
        QVERIFY(!rig.session->mouseConfigInfo());
    }
};

// No window or GUI class is used, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(PerformanceModelTest)
#include "tst_performancemodel.moc"
