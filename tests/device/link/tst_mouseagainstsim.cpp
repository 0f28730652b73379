// The mouse's commands against the simulated firmware, which decodes every
// frame on its own and refuses what breaks the protocol.

#include "ButtonTableOf.h"
#include "MacroBuilders.h"

#include "common/DataPaths.h"
#include "device/hid/HidRegistry.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceLinkContext.h"
#include "device/link/SettingsBlock.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "storage/KeyValueStore.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// One simulated mouse found through the registry, with a mouse object on it.
struct SimRig
{
    // Initialisation follows declaration order and destruction reverses it. Later members are
    // built over earlier ones, so the mouse object goes first and the backend with its firmware
    // last; reordering these lines would break both.
    sim::SimulatedBackend backend;
    sim::MouseFirmware *firmware = backend.addMouse(sim::SimulatedMousePreset::cable());
    KeyValueStore store{dataDirectory()};
    HidRegistry registry{backend, store};
    DeviceLinkContext context{registry};
    std::unique_ptr<ConnectedMouse> mouse;
    // The spy is in place before the constructor body runs, so a frame sent while the mouse object
    // is being created would be recorded as well.
    QSignalSpy frames{firmware, &sim::MouseFirmware::frameReceived};

    SimRig()
    {
        // The rig stands for exactly one mouse: with none, first() would have nothing to return,
        // and with two the mouse object might not sit on `firmware`.
        const QList<HidDeviceInfo> found = registry.allMatchingDevices();
        if (found.size() != 1)
            qFatal("expected one simulated mouse");
        mouse = std::make_unique<ConnectedMouse>(CommandChannel::create(context, found.first().address));
    }

    // Lists the command codes in the order the firmware received the frames. The recorded bytes
    // start after the report ID, so byte 0 is the 85 that opens a frame and byte 1 is the code;
    // quint8 keeps codes above 127 from turning negative.
    QList<int> commandCodes() const
    {
        QList<int> codes;
        for (const QList<QVariant> &frame : frames)
            codes.append(quint8(frame.at(0).toByteArray().at(1)));
        return codes;
    }

    // Joins the reasons into one line, so that a failing QVERIFY2 shows what the firmware refused.
    QString protocolErrors() const
    {
        QStringList reasons;
        for (const auto &error : firmware->protocolErrors())
            reasons.append(error.reason);
        return reasons.join(QLatin1String("; "));
    }
};

using test::buttonTableOf;

} // namespace

// Each test builds its own SimRig, so no settings, macros or faults carry over from one test to
// the next. QCoro::waitFor runs the event loop until the task is done, which lets the simulated
// replies arrive.
class TestMouseAgainstSim : public QObject
{
    Q_OBJECT

private slots:
    void informationCommands()
    {
        SimRig rig;
        rig.firmware->setFirmwareVersion(QStringLiteral("2.0.1"));
        rig.firmware->changeBattery(73, true);
        QCOMPARE(rig.mouse->getConnectMode(), connect_mode::wired);
        QCOMPARE(QCoro::waitFor(rig.mouse->getVersionInfo()), QStringLiteral("2.0.1"));
        // The charging flag set as true above comes back as the number 1.
        QCOMPARE(QCoro::waitFor(rig.mouse->getBatteryInfo()), std::optional<BatteryInfo>(BatteryInfo{73, 1}));
        QVERIFY(rig.mouse->onListeners.isEmpty());
        QVERIFY2(rig.firmware->protocolErrors().isEmpty(), qPrintable(rig.protocolErrors()));
    }

    // Writes a block, looks at it from the firmware's side, then reads it back through the mouse
    // object. Checking both ends catches an encoding mistake that the decoder would undo.
    void settingsBlockRoundTrip()
    {
        SimRig rig;
        // A new mouse holds no block.
        QCOMPARE(QCoro::waitFor(rig.mouse->getMouseConfigInfo()), settings::builtinSettings());

        MouseConfig config = settings::builtinSettings();
        config.light_mode = 2;
        config.report_rate = 1;
        config.dpi_count = 4;
        config.dpi_index = 3;
        config.dpi1_value = 400;
        // 26000 is 0x6590, so it survives only if both the low and the high byte reach the right
        // place.
        config.dpi4_value = 26000;
        config.scroll_flag = 1;
        config.sleep_light = 5;
        config.wakeup_flag = 0;
        QCoro::waitFor(rig.mouse->setMouseConfigData(config));
        QVERIFY2(rig.firmware->protocolErrors().isEmpty(), qPrintable(rig.protocolErrors()));
        // Guards the dereference on the next line: the firmware holds no settings until it has
        // accepted a write.
        QVERIFY(rig.firmware->settings());
        QCOMPARE(rig.firmware->settings()->dpi_values[3], 26000);
        // The level counts from zero on both sides, although the wire carries it plus one: 3
        // travels as 4.
        QCOMPARE(rig.firmware->activeDpiLevel(), 3);

        MouseConfig expected = config;
        expected.dpi_flag = 4;           // read from the level count
        expected.move_light_flag.reset(); // not on the wire
        QCOMPARE(QCoro::waitFor(rig.mouse->getMouseConfigInfo()), expected);
    }

    void buttonTableRoundTrip()
    {
        SimRig rig;
        const ButtonTable table = buttonTableOf({{32, 2, 0, 0}, {16, 1, 6, 0}, {112, 0, 0, 3}, {48, 0xE9, 0, 0}, {240, 1, 3, 0}});
        QVERIFY(QCoro::waitFor(rig.mouse->setMouseKeys(table)));
        std::optional<ButtonTable> read = QCoro::waitFor(rig.mouse->getMouseKeys());
        QVERIFY(read);
        // More entries are read than were written, so only the first five are compared with the
        // table sent.
        QCOMPARE(read->mid(0, 5), table);
        QCOMPARE(read->at(5).code1, 85);
        QCOMPARE(read->at(8).code1, 170);

        QCoro::waitFor(rig.mouse->resetAllMouseKeys());
        read = QCoro::waitFor(rig.mouse->getMouseKeys());
        QVERIFY(read);
        QCOMPARE(read->mid(0, 5), buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}}));
        // Looks at the firmware's stored bytes directly, not at what getMouseKeys() makes of them.
        QCOMPARE(rig.firmware->buttonTable().mid(36, 4), QByteArray(4, '\0'));
        QVERIFY2(rig.firmware->protocolErrors().isEmpty(), qPrintable(rig.protocolErrors()));
    }

    void macroUploadIsPlayedAsCompiled()
    {
        SimRig rig;
        // Covers a plain key press, a macro without actions, and a mix with two delays in a row
        // and the mouse button given once as text and once as a number.
        const MacroList list{
            pressA(),
            macro(QStringLiteral("empty"), {}),
            macro(QStringLiteral("shift click"),
                  {delayAction(30), keyAction(QStringLiteral("ShiftLeft"), QStringLiteral("keydown")), delayAction(0),
                   delayAction(5), buttonAction(QStringLiteral("1"), QStringLiteral("mousedown")),
                   buttonAction(1, QStringLiteral("mouseup"))}),
        };
        QVERIFY(QCoro::waitFor(rig.mouse->setMacro(list)).ok());
        QVERIFY2(rig.firmware->protocolErrors().isEmpty(), qPrintable(rig.protocolErrors()));

        const sim::MacroImage played = rig.firmware->macros();
        // The frames can all be accepted and still add up to a bad macro image, so the problems
        // found while decoding it are checked separately.
        QVERIFY2(played.problems.isEmpty(), qPrintable(played.problems.join(QLatin1String("; "))));
        QVERIFY(played.entries.at(0));
        QCOMPARE(played.entries.at(0)->events,
                 (QList<sim::MacroEvent>{{50, 2, true, false, 4}, {2, 2, false, true, 4}}));
        QVERIFY(played.entries.at(1));
        // An empty macro still takes its slot: entry 1 exists and has no events, while entry 3,
        // which was never uploaded, does not exist.
        QVERIFY(played.entries.at(1)->events.isEmpty());
        // The first number is half the delay before the action: 30 gives 15, and 0 followed by 5
        // gives 2. The mouse-up has no delay before it and still carries 2. Both spellings of
        // button 1 end up as the same code 3.
        QCOMPARE(played.entries.at(2)->events,
                 (QList<sim::MacroEvent>{{15, 1, true, false, 2}, {2, 3, true, false, 4}, {2, 3, false, true, 4}}));
        QVERIFY(!played.entries.at(3));
    }

    void keyTableWriteLandsBetweenTwoUploadPieces()
    {
        SimRig rig;
        // A QCoro task starts running when it is called, so the upload is already under way when
        // the key table write is queued. Waiting here would put the two commands one after the
        // other and test nothing.
        auto upload = rig.mouse->setMacro({pressA()});
        auto keys = rig.mouse->setMouseKeys(buttonTableOf({{112, 0, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}}));
        QVERIFY(QCoro::waitFor(keys));
        QVERIFY(QCoro::waitFor(upload).ok());
        // 13 is a macro piece, 9 the key table write and 16 the commit. The table gets in after
        // the first piece, and the upload still finishes with its second piece and commit.
        QCOMPARE(rig.commandCodes(), (QList<int>{13, 9, 13, 16}));
        QVERIFY2(rig.firmware->protocolErrors().isEmpty(), qPrintable(rig.protocolErrors()));
        QCOMPARE(quint8(rig.firmware->buttonTable().at(0)), quint8(112));
        QVERIFY(rig.firmware->macros().entries.at(0));
    }

    void reportsFromTheMouseReachTheListeners()
    {
        SimRig rig;
        QList<DeviceReport> got;
        // One recorder serves all three names, so `got` also shows the order in which the reports
        // arrive.
        for (QLatin1String name : {listener::statu, listener::battery, listener::mouseLight})
            rig.mouse->onListeners.append({name, [&got](const DeviceReport &report) { got.append(report); }});
        QList<int> dpiCallback;
        rig.mouse->onChangeDpiAndReportRate = [&dpiCallback](int dpi, int rate) { dpiCallback << dpi << rate; };

        rig.firmware->pressDpiButton();
        rig.firmware->changeBattery(40, false);
        rig.firmware->changeLight(5);
        // Reports are delivered through the event loop, so the test waits for all three before it
        // looks at any of them.
        QTRY_COMPARE(got.size(), 3);
        QVERIFY(got[0] == DeviceReport(StatusReport{3, 3})); // from the built-in level 2 at 1000 Hz
        QVERIFY(got[1] == DeviceReport(BatteryReport{40, 0}));
        QVERIFY(got[2] == DeviceReport(LightReport{5}));
        // The callback gets the same level and rate as the status listener, and a single pair
        // means it ran once: the battery and light reports do not trigger it.
        QCOMPARE(dpiCallback, (QList<int>{3, 3}));
    }

    void misbehavingMouse_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent") << true;
        QTest::newRow("garbage replies") << false;
    }
    void misbehavingMouse()
    {
        QFETCH(bool, silent);
        SimRig rig;
        if (silent)
            rig.firmware->setSilent(true);
        else
            rig.firmware->setGarbageReplies(true);
        QCOMPARE(QCoro::waitFor(rig.mouse->getBatteryInfo()), std::nullopt);
        QCOMPARE(QCoro::waitFor(rig.mouse->getMouseKeys()), std::nullopt);
        // An unanswered version query gives a placeholder version, not an empty value. An
        // unanswered settings read gives nothing, unlike a new mouse, whose answer leads to the
        // built-in settings.
        if (silent) {
            QCOMPARE(QCoro::waitFor(rig.mouse->getVersionInfo()), QStringLiteral("0.0.0"));
            QCOMPARE(QCoro::waitFor(rig.mouse->getMouseConfigInfo()), std::nullopt);
        }
    }

    void slowReplyWithinTheTimeOutIsTaken()
    {
        SimRig rig;
        rig.firmware->setLateBy(400);
        // This is the version the simulated mouse has by default. Had the command timed out, the
        // result would be 0.0.0, as for a silent mouse.
        QCOMPARE(QCoro::waitFor(rig.mouse->getVersionInfo()), QStringLiteral("1.0.3"));
    }

    void unplugDuringAnUploadLeavesTheCommittedMacrosAlone()
    {
        SimRig rig;
        QVERIFY(QCoro::waitFor(rig.mouse->setMacro({pressA()})).ok());
        const QByteArray committed = rig.firmware->macroBank();

        // The next frame is still taken, then the link drops, so the second upload is cut after
        // its first piece.
        rig.backend.unplugAfterFrames(rig.firmware, 1);
        const QRegularExpression writeFailed(QStringLiteral("^write failed: "));
        // Each call covers one message, and the test fails if an announced message does not come.
        // Two calls therefore require two failed writes after the unplug.
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        const MacroList two{pressA(), pressA()};
        // The result is ok even though writes failed, so it does not show that the macros arrived;
        // the comparison of the bank does.
        QVERIFY(QCoro::waitFor(rig.mouse->setMacro(two)).ok());
        QCOMPARE(rig.firmware->macroBank(), committed);
        // Failed writes must not leave the queue marked as still flushing.
        QVERIFY(!rig.mouse->api().commandQueueWrapper().isFlushing);
    }
};

QTEST_GUILESS_MAIN(TestMouseAgainstSim)
#include "tst_mouseagainstsim.moc"
