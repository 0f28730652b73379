/*
 * Exercises DeviceSession against simulated mouse firmware, with no real hardware. The tests build
 * a fresh SessionRig, add one or two preset mice, run a flow such as connect, reset or profile
 * load, then compare three places: the session's fields, the stored profile and the bytes held by
 * the firmware. A spy on frameReceived records the frames the mouse got, so the order of commands
 * is checked as well as the outcome. Where a mouse needs prior contents, they are written through
 * directMouse before the session connects. Flows are coroutines run to their end with
 * QCoro::waitFor, while reports and queued writes are awaited through the event loop.
 */
#include "ButtonTableOf.h"
#include "SessionRig.h"
#include "StorageProbe.h"

#include "device/link/MouseProtocol.h"

#include <QPointer>
#include <QTest>

using namespace pelmar;
namespace command = pelmar::protocol::command;
using sim::SimulatedMousePreset;

namespace {

// Device names as the registry normalises them.
const QString receiverName = QStringLiteral("USB DONGLE");
const QString cableName = SimulatedMousePreset::cable().productName;

// The reads of a successful connect, in sending order. The comparison is between ordered lists, so
// swapping two steps in the session breaks it. The positions also give the frame numbers of
// timeOutOnEachStep: 0 is the version, 3 the settings block.
const QList<int> connectCommands{command::version, command::battery, command::keyTableRead, command::settingsRead};

using test::buttonTableOf;

// Cuts one entry out of the raw table. With four-byte entries, as the comparisons below expect,
// entry 2 starts at byte 8. Past the end of the table mid() gives a shorter or empty array, so a
// table that is too small fails the comparison instead of reading out of bounds.
QByteArray entryBytes(const QByteArray &table, int entry)
{
    return table.mid(entry * protocol::keyEntrySize, protocol::keyEntrySize);
}

// Takes ints so that values above 127 can be listed without a narrowing error. The cast keeps the
// low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot whose name ends in
// _data supplies the rows for the slot it is named after. No test relies on an earlier one, since
// the rig, its storage and its mice are local to the test function.
class TestDeviceSession : public QObject
{
    Q_OBJECT

private slots:
    // Device pick
    void pickTakesLowerVendorWithoutName();
    void pickByExactName_data();
    void pickByExactName();
    void noDeviceLeavesStateUnchanged();
    void deviceSourceReplacesTheGrantedList();

    // Connect
    void connectReadsInOrderAndFillsFields();
    void connectWritesTheOnboardProfileOncePerDeviceName();
    void connectNamesReadButtons();
    void firmwareVersionDecidesMacroType4_data();
    void firmwareVersionDecidesMacroType4();
    void timeOutOnEachStep_data();
    void timeOutOnEachStep();
    void lowDpiBlockIsAccepted();
    void everyFieldChangeIsSignalledOnce();
    void reportsUpdateFields();
    void disconnectKeepsLastValues();
    void reconnectReloadsStoredLists();

    // Flows ending early
    void sessionDestroyedMidConnect();
    void disconnectMidConnectEndsTheFlow();
    void flowsWithoutMouseChangeNothing();

    // Reset, restore, profiles
    void resetSingleKeyRestoresOneButton();
    void resetAllMouseKeysSendsFactoryTable();
    void restoreFactorySettingsSendsSettingsThenButtons();
    void loadCustomProfileSendsButtonsThenSettings();
    void loadCustomProfileRefusesIncompleteProfile();
    void loadCustomProfileAndWaitEndsAfterBothWrites();

    void compareVersions_data();
    void compareVersions();
};

// --- Device pick --------------------------------------------------------------

void TestDeviceSession::pickTakesLowerVendorWithoutName()
{
    // No name is passed to connect here, so the vendor ID has to decide. Adding the receiver first
    // rules out that the first listed device simply wins.
    SessionRig rig;
    // Listed receiver first; the cable has the lower vendor ID.
    rig.addMouse(SimulatedMousePreset::dongle());
    rig.addMouse(SimulatedMousePreset::cable());
    QVERIFY(rig.connect());
    QCOMPARE(rig.session->deviceName(), cableName);
    QCOMPARE(rig.session->connectMode(), connect_mode::wired);
}

void TestDeviceSession::pickByExactName_data()
{
    // twoMice adds the receiver beside the cable mouse. An empty deviceName goes with the rows
    // where nothing is found, because the session then never gets a name.
    QTest::addColumn<bool>("twoMice");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("deviceName");
    QTest::newRow("two, receiver named") << true << receiverName << true << receiverName;
    QTest::newRow("two, cable named") << true << cableName << true << cableName;
    // With two mice a name that fits neither ends the search. There is no falling back to the
    // lower vendor ID as there is when no name is given.
    QTest::newRow("two, name of neither") << true << "Other mouse" << false << "";
    QTest::newRow("two, name differs in case") << true << receiverName.toLower() << false << "";
    // A single mouse is taken whatever name was asked for, so the session reports the name of the
    // mouse and not the requested one.
    QTest::newRow("one, any name") << false << "Other mouse" << true << cableName;
}

void TestDeviceSession::pickByExactName()
{
    QFETCH(bool, twoMice);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, deviceName);
    SessionRig rig;
    rig.addMouse(SimulatedMousePreset::cable());
    if (twoMice)
        rig.addMouse(SimulatedMousePreset::dongle());
    // Has to be registered before connect logs the message. QtTest fails the test if an ignored
    // message never arrives, so this also checks that the message is logged.
    if (!found)
        QTest::ignoreMessage(QtInfoMsg, "connectedMouse undefined, not find device!");
    QCOMPARE(rig.connect(name), found);
    QCOMPARE(rig.session->deviceStatus(), found);
    QCOMPARE(rig.session->deviceName(), deviceName);
}

void TestDeviceSession::noDeviceLeavesStateUnchanged()
{
    SessionRig rig;
    // The spy exists before the attempt, so even a status that went true and back to false would
    // be counted.
    QSignalSpy status(rig.session.get(), &DeviceSession::deviceStatusChanged);
    QTest::ignoreMessage(QtInfoMsg, "connectedMouse undefined, not find device!");
    QVERIFY(!rig.connect());
    QVERIFY(!rig.session->deviceStatus());
    QVERIFY(!rig.session->connectedMouse());
    QCOMPARE(rig.session->profile()->count(), 0);
    QCOMPARE(status.size(), 0);
}

void TestDeviceSession::deviceSourceReplacesTheGrantedList()
{
    SessionRig rig;
    // Present but never granted: the registry alone offers nothing.
    rig.backend.addMouse(SimulatedMousePreset::dongle());
    // One outer element per call of the source, holding the filters of that call. The comparison
    // at the end therefore proves both that the source was asked once and that it got the one
    // configuration filter.
    QList<QList<HidDeviceFilter>> asked;
    // The lambda keeps references to asked and rig, which must stay alive as long as the session
    // may call it. It hands out all matching devices, including the one that was not granted.
    rig.session->setDeviceSource([&](const QList<HidDeviceFilter> &filters) {
        asked.append(filters);
        return rig.registry.allMatchingDevices();
    });
    QVERIFY(rig.connect());
    QCOMPARE(rig.session->deviceName(), receiverName);
    QCOMPARE(asked, QList<QList<HidDeviceFilter>>{{DeviceSession::configInterfaceFilter}});
}

// --- Connect --------------------------------------------------------------------

void TestDeviceSession::connectReadsInOrderAndFillsFields()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::dongle());
    // Set before connecting, so 64 and the charge flag must come from the battery query.
    firmware->changeBattery(64, true);
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    QVERIFY(rig.connect());
    QCOMPARE(commandCodes(frames), connectCommands);

    DeviceSession &s = *rig.session;
    const QString name = receiverName;
    QVERIFY(s.deviceStatus());
    QVERIFY(s.connectedMouse());
    QCOMPARE(s.deviceName(), name);
    QCOMPARE(s.deviceId(), name);
    QCOMPARE(s.connectMode(), connect_mode::receiver);
    QCOMPARE(s.deviceVersion(), QStringLiteral("1.0.3"));
    QCOMPARE(s.dongleVersion(), QStringLiteral("1.0.3"));
    QCOMPARE(s.battery(), 64);
    QCOMPARE(s.chargeFlag(), 1);
    // Firmware 1.0.3 lies below 2.0.0, where macro type 4 begins.
    QVERIFY(!s.hasMacroType4());
    QVERIFY(s.dpiSyncData());

    // Model: layout, DPI levels and range of the definition.
    QCOMPARE(s.mouseLayout().size(), 5);
    QCOMPARE(s.mouseLayout().at(0).keyRight, std::optional<int>(295));
    QCOMPARE(s.mouseDPIGroups().size(), 6);
    QCOMPARE(s.mouseDPIGroups().at(5).dpiValue, 24000);
    QCOMPARE(s.mouseDPIInfo().max, 24000);

    // A new mouse holds no settings block: the built-in one is current and
    // becomes the profile's.
    QVERIFY(s.mouseConfigInfo());
    QCOMPARE(s.mouseConfigInfo()->dpi5_value, std::optional<int>(5000));
    QCOMPARE(s.mouseDpi(), 2);
    QCOMPARE(s.mouseReportRate(), 3);
    QCOMPARE(s.profile()->profiles().at(0).defaultConfig(), s.mouseConfigInfo());
    // The table read from the mouse has replaced the ten built-in buttons of profile 0, so the
    // session and the profile hold the same five entries.
    QCOMPARE(s.profile()->profiles().at(0).mouseKeys(), std::optional<ButtonTable>(s.mouseKeys()));
    QCOMPARE(s.profileIndex(), 0);
    QVERIFY(firmware->protocolErrors().isEmpty());
}

void TestDeviceSession::connectWritesTheOnboardProfileOncePerDeviceName()
{
    SessionRig rig;
    rig.addMouse(SimulatedMousePreset::dongle());
    QVERIFY(rig.connect());
    // The device name is part of the storage key, which keeps the lists of differently named mice
    // apart.
    const QString key = QStringLiteral("ol_mouse_profiles_USB DONGLE");
    const nlohmann::ordered_json stored = StorageProbe::json(rig.storage, key);
    QCOMPARE(stored.size(), 1u);
    QCOMPARE(StorageProbe::text(stored[0]["name"]), QStringLiteral("onboardConfig"));
    QCOMPARE(stored[0]["mouseKeys"].size(), 5u); // replaced by the table read from the mouse
    QCOMPARE(rig.session->profile()->storageKey(), key);
    QCOMPARE(rig.session->macro()->storageKey(), QStringLiteral("macro_USB DONGLE"));
}

void TestDeviceSession::connectNamesReadButtons()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    {
        // Empty (0), erased (255), a key, a macro and a consumer key.
        auto direct = rig.directMouse(firmware);
        // The codes of 9 in the first two entries are there to be ignored: a type of 0 or 255
        // alone marks the slot as empty. If the session took the bytes over, code1 of the right
        // button would be 9 and not 2.
        QVERIFY(QCoro::waitFor(direct->setMouseKeys(
            buttonTableOf({{0, 9, 9, 9}, {255, 9, 9, 9}, {16, 1, 6, 0}, {112, 1, 0, 3}, {112, 5, 0, 2}}))));
    }
    // The macros have to be in place under the name of the mouse before connecting, because the
    // button names are worked out while the table is read.
    rig.session->macro()->initMacro(cableName);
    MacroRecord first;
    first.name = QStringLiteral("First");
    MacroRecord second;
    second.name = QStringLiteral("Reload");
    rig.session->macro()->setMacroList({first, second});

    QVERIFY(rig.connect());
    const ButtonTable &keys = rig.session->mouseKeys();
    QCOMPARE(keys.size(), 5);
    // Empty slots keep the factory record.
    QCOMPARE(keys.at(0).keyName, QStringLiteral("leftButton"));
    QCOMPARE(keys.at(0).type, 32);
    QCOMPARE(keys.at(1).keyName, QStringLiteral("rightButton"));
    QCOMPARE(keys.at(1).code1, 2);
    // Others take the mouse's bytes and a name.
    QCOMPARE(keys.at(2).keyName, QStringLiteral("Copy"));
    QCOMPARE(keys.at(2).lang, QStringLiteral("105"));
    // For type 112, code1 is a position in the macro list counted from 0. The value 1 finds the
    // second macro, Reload. The value 5 of the next button lies past the two stored macros, so its
    // name is built from the number plus one, Macro6.
    QCOMPARE(keys.at(3).keyName, QStringLiteral("Reload"));
    QCOMPARE(keys.at(3).code3, 3);
    // A macro number past the stored list is named by number.
    QCOMPARE(keys.at(4).keyName, QStringLiteral("Macro6"));
    QCOMPARE(rig.session->profile()->profiles().at(0).mouseKeys(), std::optional<ButtonTable>(keys));
}

void TestDeviceSession::firmwareVersionDecidesMacroType4_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("type4");
    // The rows sit on both sides of the limit and on it: 2.0.0 itself already has macro type 4.
    QTest::newRow("1.9.9") << "1.9.9" << false;
    QTest::newRow("2.0.0") << "2.0.0" << true;
    QTest::newRow("2.0.1") << "2.0.1" << true;
}

void TestDeviceSession::firmwareVersionDecidesMacroType4()
{
    QFETCH(QString, version);
    QFETCH(bool, type4);
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    // The result is checked so that a version refused by the simulation fails here and not as a
    // puzzling mismatch further down.
    QVERIFY(firmware->setFirmwareVersion(version));
    QVERIFY(rig.connect());
    QCOMPARE(rig.session->deviceVersion(), version);
    QCOMPARE(rig.session->hasMacroType4(), type4);
}

void TestDeviceSession::timeOutOnEachStep_data()
{
    // Position of the unanswered frame within the connect, counted from 0 as in connectCommands.
    QTest::addColumn<int>("frame");
    QTest::newRow("version") << 0;
    QTest::newRow("battery") << 1;
    QTest::newRow("button table") << 2;
    QTest::newRow("settings block") << 3;
}

void TestDeviceSession::timeOutOnEachStep()
{
    QFETCH(int, frame);
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    // The version, battery, buttons and DPI written here all differ from what the session shows
    // when nothing was read: 0.0.0, 0, the factory order and 800. A lost reply is thus visible in
    // exactly the field it belongs to.
    QVERIFY(firmware->setFirmwareVersion(QStringLiteral("2.0.1")));
    firmware->changeBattery(80, false);
    {
        auto direct = rig.directMouse(firmware);
        // Left and right are swapped. Entry 0 carries code1 2 where the factory table has 1, which
        // tells a table that was read from the fallback.
        QVERIFY(QCoro::waitFor(direct->setMouseKeys(buttonTableOf({{32, 2, 0, 0}, {32, 1, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}}))));
        MouseConfig config = *ProfileStore::defaultProfiles().at(0).defaultConfig();
        config.dpi1_value = 1234;
        QCoro::waitFor(direct->setMouseConfigData(config));
    }
    // Comes after the direct writes, so that frame 0 is the version query of the connect and not
    // one of the set-up frames.
    rig.dropReplyTo(firmware, frame);
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    // The flow goes on past a step without answer.
    QVERIFY(rig.connect());
    // All four commands go out even when one of them gets no answer.
    QCOMPARE(commandCodes(frames), connectCommands);
    const DeviceSession &s = *rig.session;
    QCOMPARE(s.deviceVersion(), frame == 0 ? QStringLiteral("0.0.0") : QStringLiteral("2.0.1"));
    // A lost version reply leaves 0.0.0, which compares below 2.0.0 and so turns macro type 4 off
    // although the mouse has 2.0.1.
    QCOMPARE(s.hasMacroType4(), frame != 0);
    QCOMPARE(s.battery(), frame == 1 ? 0 : 80);
    // Without a table the factory list stays; with it, the swapped buttons.
    QCOMPARE(s.mouseKeys().at(0).code1, frame == 2 ? 1 : 2);
    // A settings read without answer leaves the session without a configuration. That differs from
    // a mouse that answers but holds no block, where the built-in settings become current, as
    // connectReadsInOrderAndFillsFields shows.
    QCOMPARE(s.mouseConfigInfo().has_value(), frame != 3);
    if (frame != 3)
        QCOMPARE(s.mouseConfigInfo()->dpi1_value, std::optional<int>(1234));
    // The profile keeps its built-in values where nothing was read.
    const Profile &profile = s.profile()->profiles().at(0);
    // Ten is the size of the built-in table, five that of the table taken from this mouse.
    QCOMPARE(profile.mouseKeys()->size(), frame == 2 ? 10 : 5);
    QCOMPARE(profile.defaultConfig()->dpi1_value, std::optional<int>(frame == 3 ? 800 : 1234));
}

void TestDeviceSession::lowDpiBlockIsAccepted()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    {
        auto direct = rig.directMouse(firmware);
        MouseConfig config = *ProfileStore::defaultProfiles().at(0).defaultConfig();
        config.dpi1_value = 30; // read back raised to 50
        // The stored index becomes the current DPI level, so mouseDpi must read 4 after the
        // connect and not the 2 of an unconfigured mouse.
        config.dpi_index = 4;
        QCoro::waitFor(direct->setMouseConfigData(config));
    }
    QVERIFY(rig.connect());
    QCOMPARE(rig.session->mouseConfigInfo()->dpi1_value, std::optional<int>(50));
    QCOMPARE(rig.session->mouseDpi(), 4);
}

void TestDeviceSession::everyFieldChangeIsSignalledOnce()
{
    SessionRig rig;
    rig.addMouse(SimulatedMousePreset::dongle());
    DeviceSession *s = rig.session.get();
    // Pairs a readable name with the signal, since a member pointer cannot be printed. The name is
    // what QVERIFY2 shows when a count is not 1. A new field that changes on connect can be
    // covered by adding a line here.
    const QList<std::pair<const char *, void (DeviceSession::*)()>> signalsToWatch{
        {"deviceStatus", &DeviceSession::deviceStatusChanged},
        {"connectedMouse", &DeviceSession::connectedMouseChanged},
        {"deviceName", &DeviceSession::deviceNameChanged},
        {"deviceId", &DeviceSession::deviceIdChanged},
        {"deviceVersion", &DeviceSession::deviceVersionChanged},
        {"dongleVersion", &DeviceSession::dongleVersionChanged},
        {"connectMode", &DeviceSession::connectModeChanged},
        {"battery", &DeviceSession::batteryChanged},
        {"mouseLayout", &DeviceSession::mouseLayoutChanged},
        {"mouseDPIGroups", &DeviceSession::mouseDPIGroupsChanged},
        {"mouseDPIInfo", &DeviceSession::mouseDPIInfoChanged},
        {"mouseConfigInfo", &DeviceSession::mouseConfigInfoChanged},
        {"mouseReportRate", &DeviceSession::mouseReportRateChanged},
        {"mouseDpi", &DeviceSession::mouseDpiChanged},
    };
    // Spies are QObjects and can be neither copied nor moved, so the vector holds them by pointer.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto &[name, signal] : signalsToWatch)
        spies.push_back(std::make_unique<QSignalSpy>(s, signal));
    // Created before connecting like the others, because the saves it counts happen during the
    // connect.
    QSignalSpy profiles(s->profile(), &ProfileStore::profilesChanged);

    QVERIFY(rig.connect());
    for (qsizetype i = 0; i < signalsToWatch.size(); ++i)
        QVERIFY2(spies.at(i)->size() == 1, signalsToWatch.at(i).first);
    // Unchanged values are not announced: the mouse reports no light and
    // dpiSyncData was already set.
    QSignalSpy light(s, &DeviceSession::mouseLightChanged);
    QSignalSpy sync(s, &DeviceSession::dpiSyncDataChanged);
    QCOMPARE(light.size(), 0);
    QCOMPARE(sync.size(), 0);
    // Load, the button table and the settings block: three saved changes.
    QCOMPARE(profiles.size(), 3);
}

void TestDeviceSession::reportsUpdateFields()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::dongle());
    QVERIFY(rig.connect());
    DeviceSession &s = *rig.session;
    // Starts after the connect, so that the change to level 2 made while connecting is not
    // counted.
    QSignalSpy dpi(&s, &DeviceSession::mouseDpiChanged);

    firmware->pressDpiButton();
    // Reports come in through the event loop, so the value is polled until it arrives or the time
    // runs out. The button moves the level from 2 to 3.
    QTRY_COMPARE(s.mouseDpi(), 3);
    QCOMPARE(dpi.size(), 1);
    firmware->changeReportRate(1);
    QTRY_COMPARE(s.mouseReportRate(), 1);
    firmware->changeLight(4);
    QTRY_COMPARE(s.mouseLight(), 4);
    firmware->changeBattery(35, true);
    QTRY_COMPARE(s.battery(), 35);
    QCOMPARE(s.chargeFlag(), 1);
    // The status value is logged when the report is handled, so the pattern must be registered
    // before sendStatus.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^mouse_status ")));
    firmware->sendStatus(1);
    QTRY_COMPARE(s.mouseStatus(), 1);
    firmware->sendMatch();
    // A match report changes nothing; the next battery report still arrives.
    firmware->changeBattery(30, false);
    // This report was sent after the match report. Once its value is here, the match report has
    // been passed over without blocking the ones behind it.
    QTRY_COMPARE(s.battery(), 30);
    QCOMPARE(s.chargeFlag(), 0);
    QCOMPARE(s.mouseDpi(), 3);
}

void TestDeviceSession::disconnectKeepsLastValues()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::dongle());
    firmware->changeBattery(55, false);
    QVERIFY(rig.connect());
    rig.session->disconnectMouse();
    QVERIFY(!rig.session->deviceStatus());
    QVERIFY(!rig.session->connectedMouse());
    // Only the status and the mouse itself are dropped. Name, version, battery and profile list
    // stay readable after the disconnect.
    QCOMPARE(rig.session->deviceName(), receiverName);
    QCOMPARE(rig.session->deviceVersion(), QStringLiteral("1.0.3"));
    QCOMPARE(rig.session->battery(), 55);
    QCOMPARE(rig.session->profile()->count(), 1);
}

void TestDeviceSession::reconnectReloadsStoredLists()
{
    SessionRig rig;
    rig.addMouse(SimulatedMousePreset::cable());
    QVERIFY(rig.connect());
    rig.session->profile()->createProfile(QStringLiteral("Work"), 0);
    // Connects again on the same session, without a disconnect in between. The added profile must
    // come back from storage next to the onboard one, which makes two.
    QVERIFY(rig.connect());
    QCOMPARE(rig.session->profile()->count(), 2);

    // A new session (a page opened again) starts at profile 0.
    rig.session->setProfileIndex(1);
    // The new session is constructed before the assignment destroys the old one, so for a moment
    // both exist on the same registry, link and storage. Pointers taken from the old session are
    // invalid afterwards.
    rig.session = std::make_unique<DeviceSession>(rig.registry, rig.link, rig.storage, rig.i18n);
    QCOMPARE(rig.session->profileIndex(), 0);
    QVERIFY(rig.connect());
    QCOMPARE(rig.session->profile()->count(), 2);
}

// --- Flows ending early -----------------------------------------------------------

void TestDeviceSession::sessionDestroyedMidConnect()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    // The page closes while the mouse answers the battery query.
    QObject::connect(firmware, &sim::MouseFirmware::frameReceived, firmware, [&](const QByteArray &frame) {
        // Byte 1 of a frame is the command code. The cast to quint8 matters for codes above 127,
        // which a signed char would turn negative.
        if (quint8(frame.at(1)) == command::battery)
            rig.session.reset();
    });
    // Connected after the lambda, so it records the battery frame once the session is already
    // gone. The frame is still counted because the spy watches the firmware and not the session.
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);
    // Called on the session directly and kept in a local variable, so the task outlives the
    // session that started it. It must finish with false and must not touch the destroyed object
    // when it resumes.
    QCoro::Task<bool> flow = rig.session->connectMouse({DeviceSession::configInterfaceFilter});
    QVERIFY(!QCoro::waitFor(flow));
    QVERIFY(!rig.session);
    QCOMPARE(commandCodes(frames), (QList<int>{command::version, command::battery}));
}

void TestDeviceSession::disconnectMidConnectEndsTheFlow()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    QObject::connect(firmware, &sim::MouseFirmware::frameReceived, firmware, [&](const QByteArray &frame) {
        if (quint8(frame.at(1)) == command::keyTableRead)
            rig.session->disconnectMouse();
    });
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);
    QVERIFY(!rig.connect());
    // The button table query is the last frame. After the disconnect the settings read is not sent
    // any more, which is why no configuration is present below.
    QCOMPARE(commandCodes(frames), (QList<int>{command::version, command::battery, command::keyTableRead}));
    QVERIFY(!rig.session->deviceStatus());
    QVERIFY(!rig.session->mouseConfigInfo());

    // No listener was left behind on the dropped mouse.
    firmware->pressDpiButton();
    QSignalSpy dpi(rig.session.get(), &DeviceSession::mouseDpiChanged);
    // qWaitFor returns false when the time runs out, so the test passes if no DPI change is
    // signalled for 50 ms. The event loop runs meanwhile and would deliver a report that still had
    // a listener.
    QVERIFY(!QTest::qWaitFor([&] { return dpi.size() > 0; }, 50));
}

void TestDeviceSession::flowsWithoutMouseChangeNothing()
{
    SessionRig rig;
    QTest::ignoreMessage(QtInfoMsg, "connectedMouse undefined, not find device!");
    QVERIFY(!rig.connect());
    QSignalSpy keys(rig.session.get(), &DeviceSession::mouseKeysChanged);
    QSignalSpy config(rig.session.get(), &DeviceSession::mouseConfigInfoChanged);
    // With a null mouse the three flows return false and leave buttons and settings alone, so a
    // caller may pass connectedMouse() on without testing it first.
    QVERIFY(!QCoro::waitFor(rig.session->resetSingleKey(nullptr, 0)));
    QVERIFY(!QCoro::waitFor(rig.session->resetAllMouseKeys(nullptr)));
    QVERIFY(!QCoro::waitFor(rig.session->restoreFactorySettings(nullptr)));
    QCOMPARE(keys.size(), 0);
    QCOMPARE(config.size(), 0);
}

// --- Reset, restore, profiles -------------------------------------------------------

void TestDeviceSession::resetSingleKeyRestoresOneButton()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    {
        auto direct = rig.directMouse(firmware);
        // Entries 2 and 3 are both remapped. Entry 2 will be reset, while entry 3 shows that the
        // reset does not spread to its neighbour.
        QVERIFY(QCoro::waitFor(direct->setMouseKeys(buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {16, 1, 6, 0}, {16, 0, 4, 0}, {32, 16, 0, 0}}))));
    }
    QVERIFY(rig.connect());
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    QVERIFY(QCoro::waitFor(rig.session->resetSingleKey(rig.session->connectedMouse(), 2)));
    // One table write is enough, and nothing is read back afterwards.
    QCOMPARE(commandCodes(frames), QList<int>{command::keyTableWrite});
    const ButtonTable &keys = rig.session->mouseKeys();
    QCOMPARE(keys.at(2).keyName, QStringLiteral("middleButton"));
    QCOMPARE(keys.at(2).code1, 4);
    QCOMPARE(keys.at(3).keyName, QStringLiteral("A")); // untouched
    QCOMPARE(entryBytes(firmware->buttonTable(), 2), bytes({32, 4, 0, 0}));
    QCOMPARE(entryBytes(firmware->buttonTable(), 3), bytes({16, 0, 4, 0}));
    QCOMPARE(rig.session->profile()->profiles().at(0).mouseKeys(), std::optional<ButtonTable>(keys));

    // A position the button list does not have changes nothing.
    QVERIFY(!QCoro::waitFor(rig.session->resetSingleKey(rig.session->connectedMouse(), 7)));
    // Still the single write from the first reset. The list has five buttons, positions 0 to 4, so
    // position 7 is turned down before a frame is sent.
    QCOMPARE(frames.size(), 1);
}

void TestDeviceSession::resetAllMouseKeysSendsFactoryTable()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    QVERIFY(rig.connect());
    // Works on a copy and hands it back through setMouseKeys, so the session really differs from
    // the factory list before the reset.
    ButtonTable changed = rig.session->mouseKeys();
    changed[1].type = 16;
    changed[1].code2 = 4;
    rig.session->setMouseKeys(changed);
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^resetAllMouseKeys \\[")));
    QVERIFY(QCoro::waitFor(rig.session->resetAllMouseKeys(rig.session->connectedMouse())));
    QCOMPARE(commandCodes(frames), QList<int>{command::keyTableWrite});
    QCOMPARE(rig.session->mouseKeys().at(1).keyName, QStringLiteral("rightButton"));
    QCOMPARE(rig.session->mouseKeys().at(1).type, 32);
    // The factory write clears entry 9.
    QCOMPARE(entryBytes(firmware->buttonTable(), 9), bytes({0, 0, 0, 0}));
    // The profile follows the reset too. Otherwise it would go on holding the old button while the
    // mouse has the factory one.
    QCOMPARE(rig.session->profile()->profiles().at(0).mouseKeys()->at(1).type, 32);
}

void TestDeviceSession::restoreFactorySettingsSendsSettingsThenButtons()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    QVERIFY(rig.connect());
    // Switched off first so that the check further down shows the restore turning it on again.
    rig.session->setDpiSyncData(false);
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    QVERIFY(QCoro::waitFor(rig.session->restoreFactorySettings(rig.session->connectedMouse())));
    // Settings go first here, then the buttons. Loading a custom profile uses the opposite order.
    QCOMPARE(commandCodes(frames), (QList<int>{command::settingsWrite, command::keyTableWrite}));

    const MouseConfig &config = *rig.session->mouseConfigInfo();
    // The factory settings are not those of the built-in profile: the sixth DPI level is 6400
    // here, but 12000 in the profile that loadCustomProfileSendsButtonsThenSettings sends.
    QCOMPARE(config.dpi6_value, std::optional<int>(6400));
    QCOMPARE(config.dpi_flag, config.dpi_count);
    QCOMPARE(config.sensor_flag, std::optional<int>(0));
    QVERIFY(rig.session->dpiSyncData());
    // What the simulated mouse has stored, which checks the bytes sent and not just the session's
    // own copy. It is optional because a new mouse holds no settings.
    const std::optional<sim::StoredSettings> stored = firmware->settings();
    QVERIFY(stored);
    QCOMPARE(stored->dpi_values, (std::array<int, 6>{800, 1200, 1600, 2400, 3200, 6400}));
    QCOMPARE(entryBytes(firmware->buttonTable(), 9), bytes({0, 0, 0, 0}));
    QCOMPARE(rig.session->profile()->profiles().at(0).defaultConfig(), rig.session->mouseConfigInfo());
}

void TestDeviceSession::loadCustomProfileSendsButtonsThenSettings()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    QVERIFY(rig.connect());
    Profile profile = ProfileStore::defaultProfiles().at(0); // ten buttons, no light_mode
    ButtonTable keys = *profile.mouseKeys();
    // Turns entry 4 into type 16 with codes 0 and 4, which must reach the mouse as 16, 0, 4, 0.
    keys[4].type = 16;
    keys[4].code1 = 0;
    keys[4].code2 = 4;
    profile.setMouseKeys(keys);
    rig.session->setDpiSyncData(false);
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    // Returns true as soon as the profile is accepted, before the mouse has received it. The
    // fields can be compared straight away, but the firmware only after both frames have arrived.
    QVERIFY(rig.session->loadCustomProfile(profile));
    // Current at once; the mouse gets it in the queue's time.
    QCOMPARE(rig.session->mouseKeys(), keys);
    QCOMPARE(rig.session->mouseConfigInfo(), profile.defaultConfig());
    QVERIFY(rig.session->dpiSyncData());
    QTRY_COMPARE(frames.size(), 2);
    QCOMPARE(commandCodes(frames), (QList<int>{command::keyTableWrite, command::settingsWrite}));
    QCOMPARE(entryBytes(firmware->buttonTable(), 4), bytes({16, 0, 4, 0}));
    QCOMPARE(firmware->settings()->dpi_values[5], 12000);
    // The profile has no light_mode, and the block sent to the mouse carries 0 in its place.
    QCOMPARE(firmware->settings()->light_mode, 0);
}

void TestDeviceSession::loadCustomProfileRefusesIncompleteProfile()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    QVERIFY(rig.connect());
    const ButtonTable before = rig.session->mouseKeys();
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    // Goes through JSON because a record lacking one part is easily made there: the buttons stay
    // and the settings are removed. One missing part is enough for the whole profile to be
    // refused.
    nlohmann::ordered_json record = ProfileStore::defaultProfiles().at(0).toJson();
    record.erase("defaultConfig");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no usable buttons or settings")));
    QVERIFY(!rig.session->loadCustomProfile(Profile(record)));
    QCOMPARE(rig.session->mouseKeys(), before);
    // Loading normally writes with a delay, so an immediate count of 0 would prove nothing.
    // Waiting 50 ms gives a wrongly queued write time to appear.
    QVERIFY(!QTest::qWaitFor([&] { return frames.size() > 0; }, 50));
}

void TestDeviceSession::loadCustomProfileAndWaitEndsAfterBothWrites()
{
    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
    QVERIFY(rig.connect());
    Profile profile = ProfileStore::defaultProfiles().at(0);
    MouseConfig config = *profile.defaultConfig();
    config.dpi2_value = 2222;
    profile.setDefaultConfig(config);
    QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);

    // Unlike loadCustomProfile, the task ends after both writes, so the frames and the stored
    // value can be compared at once without polling.
    QCOMPARE(QCoro::waitFor(rig.session->loadCustomProfileAndWait(profile)), DeviceSession::ProfileSent::Taken);
    QCOMPARE(commandCodes(frames), (QList<int>{command::keyTableWrite, command::settingsWrite}));
    QCOMPARE(firmware->settings()->dpi_values[1], 2222);
}

void TestDeviceSession::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    QTest::newRow("older") << "1.9.9" << "2.0.0" << -1;
    QTest::newRow("same") << "2.0.0" << "2.0.0" << 0;
    // Parts are compared as numbers. As text, "10" would sort before "2" and the result would be
    // -1.
    QTest::newRow("newer by more digits") << "10.0.0" << "2.0.0" << 1;
    QTest::newRow("minor decides") << "2.1.0" << "2.0.9" << 1;
    // Only the parts both versions have are compared, so 2.1 equals 2.1.5 in either order.
    // Equality here does not mean the same version, which makes the function unfit as a sort order
    // for versions of mixed length.
    QTest::newRow("first shorter") << "2.1" << "2.1.5" << 0;
    QTest::newRow("second shorter") << "2.1.5" << "2.1" << 0;
    // 0.0.0 is what deviceVersion holds when the version query got no answer. It must count as
    // older than 2.0.0.
    QTest::newRow("no answer") << "0.0.0" << "2.0.0" << -1;
}

void TestDeviceSession::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    QCOMPARE(DeviceSession::compareVersions(a, b), result);
}

// Supplies a main without a GUI application, so the tests run without a display. The event loop
// that waitFor and QTRY_COMPARE depend on is still there.
QTEST_GUILESS_MAIN(TestDeviceSession)
#include "tst_devicesession.moc"
