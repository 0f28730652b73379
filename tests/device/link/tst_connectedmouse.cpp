/*
 * Drives the mouse's commands over a real command channel to a scripted device, and checks the
 * decoded results together with the frames that were written. A call on the mouse becomes one or
 * more queued frames, and the reply is decoded into a version, settings or a button table. Battery
 * and status reports take another path, through the listeners in onListeners. A macro upload
 * queues its pieces one after the other, which lets other commands run in between. Expected log
 * lines have to be registered before the call that causes them.
 */
#include "LinkRig.h"
#include "MacroBuilders.h"

#include "device/link/ConnectedMouse.h"
#include "device/link/MacroImage.h"
#include "device/link/SettingsBlock.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// Builds a whole written frame of 65 bytes with the report ID in front, whereas reportData builds
// the 64 bytes of a reply.
QByteArray frame(std::initializer_list<int> leading)
{
    QByteArray data(65, '\0');
    int i = 0;
    for (int byte : leading)
        data[i++] = char(byte);
    return data;
}

// The command codes of the written frames, in wire order.
QList<int> commandCodes(const ScriptedHidDevice &device)
{
    QList<int> codes;
    for (const QByteArray &f : device.frames())
        codes.append(quint8(f[2]));
    return codes;
}

// Five buttons, the fewest that a table write accepts. Their code1 values have one bit each: 1, 2,
// 4, 8 and 16.
ButtonTable factoryButtons()
{
    ButtonTable table;
    for (int i = 0; i < 5; ++i) {
        ButtonAction a;
        a.index = a.keyValue = i;
        a.type = 32;
        a.code1 = 1 << i;
        table.append(a);
    }
    return table;
}

// Even positions press the key and odd ones release it, so an odd count ends with the key down.
// Only the number of events matters to the size test.
MacroRecord keyPresses(int events)
{
    QList<MacroAction> actions;
    for (int i = 0; i < events; ++i)
        actions.append(keyAction(QStringLiteral("KeyA"), i % 2 ? QStringLiteral("keyup") : QStringLiteral("keydown")));
    return macro(QStringLiteral("many"), actions);
}

} // namespace

class TestConnectedMouse : public QObject
{
    Q_OBJECT

private:
    // The base is built first, so channel() already has a device and a context when the mouse is
    // made. The pointer lets a test destroy the mouse while a command is running.
    struct MouseRig : LinkRig
    {
        std::unique_ptr<ConnectedMouse> mouse = std::make_unique<ConnectedMouse>(channel());
    };

private slots:
    void connectMode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("vendorId");
        QTest::addColumn<int>("productId");
        QTest::addColumn<QString>("mode");
        const QString wired = QStringLiteral("有线连接");
        const QString receiver = QStringLiteral("2.4G连接");
        QTest::newRow("K8 V2 cable") << "K8 V2 Mouse" << 14391 << 16780 << wired;
        QTest::newRow("K8 V2 receiver") << "K8 V2 Mouse" << 14391 << 16781 << receiver;
        QTest::newRow("Z9s Pro cable") << "Z9s Pro" << 14391 << 16403 << wired;
        // 16402 is the cable ID of the Z9s only. Under the longer name the same number means the
        // receiver, so names must match in full.
        QTest::newRow("Z9s Pro with the Z9s cable ID") << "Z9s Pro" << 14391 << 16402 << receiver;
        QTest::newRow("Z9s cable") << "Z9s" << 14391 << 16402 << wired;
        // 43172 makes an unlisted name wired, as the row for any name shows. A listed name is
        // judged by its own IDs instead, so here it does not help.
        QTest::newRow("Z9s on another vendor") << "Z9s" << 43172 << 16402 << receiver;
        QTest::newRow("dongle") << "USB DONGLE" << 43173 << 1 << receiver;
        QTest::newRow("any name on the cable vendor") << "Pelmar Mouse" << 43172 << 1 << wired;
        QTest::newRow("third vendor, other name") << "Pelmar Mouse" << 14391 << 16402 << receiver;
    }
    void connectMode()
    {
        QFETCH(QString, name);
        QFETCH(int, vendorId);
        QFETCH(int, productId);
        QFETCH(QString, mode);
        QCOMPARE(ConnectedMouse::connectModeOf(name, vendorId, productId), mode);
    }

    void connectModeOfTheConnectedDeviceSendsNothing()
    {
        MouseRig rig;
        QCOMPARE(rig.mouse->vendorId(), 0xA8A4);
        QCOMPARE(rig.mouse->productName(), std::optional<QString>(QStringLiteral("Pelmar Mouse")));
        // The scripted device's vendor, 0xA8A4, is 43172, and its name is not a listed one, so the
        // vendor alone decides for the cable.
        QCOMPARE(rig.mouse->getConnectMode(), connect_mode::wired);
        QVERIFY(rig.device->written.isEmpty());
    }

    void versionQuery_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("version");
        QTest::newRow("digits") << reportWith({{23, '2'}, {24, '0'}, {25, '1'}}) << "2.0.1";
        // The three characters are read from bytes 23 to 25. Here they are '1', '.' and '5', and
        // the one that is not a digit counts as 0.
        QTest::newRow("a point becomes 0") << reportWith({{23, 49}, {24, 46}, {25, 53}}) << "1.0.5";
        QTest::newRow("no digits") << reportData({0xAA, 3}) << "0.0.0";
        // 24 bytes keep the '3' at byte 23 and lose the '4' at byte 24. Missing characters count
        // as 0, so the result is 3.0.0 and not an error.
        QTest::newRow("cut after the first digit") << reportWith({{23, '3'}, {24, '4'}}).left(24) << "3.0.0";
    }
    void versionQuery()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, version);
        MouseRig rig;
        rig.device->answerEveryFrame(reply, 2);
        QCOMPARE(QCoro::waitFor(rig.mouse->getVersionInfo()), version);
        QCOMPARE(rig.device->frames(), QList<QByteArray>{frame({0, 85, 3})});
    }

    void versionOfASilentMouseIsZero()
    {
        MouseRig rig;
        // The empty reply of a time-out goes the same way as missing digits, so a caller cannot
        // tell silence from a version of zeros.
        QCOMPARE(QCoro::waitFor(rig.mouse->getVersionInfo()), QStringLiteral("0.0.0"));
    }

    void batteryReportAnsweringTheQueryFinishesIt()
    {
        MouseRig rig;
        // Byte 8 carries the battery value and byte 9 the charge flag.
        rig.device->answerEveryFrame(reportWith({{0, 170}, {1, 48}, {8, 64}, {9, 1}}), 20);
        QTest::ignoreMessage(QtInfoMsg, "[getBatteryInfo] 收到目标数据: {battery: 64, charge_flag: 1}");
        const std::optional<BatteryInfo> battery = QCoro::waitFor(rig.mouse->getBatteryInfo());
        QCOMPARE(battery, std::optional<BatteryInfo>(BatteryInfo{64, 1}));
        QCOMPARE(rig.device->frames(), QList<QByteArray>{frame({0, 85, 48, 165, 11, 46, 1, 1, 1, 0, 0})});
        // The query must leave no listener behind, or each further query would add one to the
        // list.
        QVERIFY(rig.mouse->onListeners.isEmpty());
    }

    void batteryQueryWithoutABatteryReportEndsWithNothing_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("silent mouse") << false;
        QTest::newRow("answer that is no battery report") << true;
    }
    void batteryQueryWithoutABatteryReportEndsWithNothing()
    {
        QFETCH(bool, answered);
        MouseRig rig;
        // 0x30 is 48, the code of the battery report, but it stands at byte 2 and not at byte 1.
        // The answer ends the command without counting as battery data.
        if (answered)
            rig.device->answerEveryFrame(reportData({0xAA, 0xEE, 0x30}), 5);
        QCOMPARE(QCoro::waitFor(rig.mouse->getBatteryInfo()), std::nullopt);
        QVERIFY(rig.mouse->onListeners.isEmpty());
        // A battery report afterwards reaches nobody.
        rig.device->sendNow(reportWith({{0, 170}, {1, 48}, {8, 64}}));
        QVERIFY(rig.mouse->onListeners.isEmpty());
    }

    void batteryQueryEndsSafelyWhenTheMouseObjectGoes()
    {
        MouseRig rig;
        rig.device->answerEveryFrame(reportWith({{0, 170}, {1, 48}, {8, 30}}), 20);
        auto query = rig.mouse->getBatteryInfo();
        // The query is still waiting for the answer due at 20 ms. It must finish without touching
        // the destroyed object.
        rig.mouse.reset();
        // The decoder went with the object, so the report is not seen.
        QCOMPARE(QCoro::waitFor(query), std::nullopt);
    }

    void settingsReadDecodesTheReply()
    {
        MouseRig rig;
        // The first DPI value has its low byte first: 0x20 and 0x03 make 0x0320, which is 800. The
        // index and the rate are sent counting from one, so 2 becomes 1 and 4 becomes 3.
        rig.device->answerEveryFrame(reportWith({{12, 2}, {13, 0x20}, {14, 0x03}, {11, 1}, {10, 4}}), 2);
        const std::optional<MouseConfig> config = QCoro::waitFor(rig.mouse->getMouseConfigInfo());
        QVERIFY(config);
        QCOMPARE(config->dpi1_value, 800);
        QCOMPARE(config->dpi_index, 1);
        QCOMPARE(config->report_rate, 3);
        QCOMPARE(rig.device->frames(), QList<QByteArray>{frame({0, 85, 14, 165, 11, 48, 1, 1, 1, 0, 0})});
    }

    void dpiButtonPressedDuringASettingsReadReachesItsListenerOnly()
    {
        MouseRig rig;
        QList<DeviceReport> statuses;
        rig.mouse->onListeners.append({QStringLiteral("statu"), [&statuses](const DeviceReport &r) { statuses.append(r); }});
        rig.device->answerEveryFrame(reportWith({{11, 4}, {12, 2}, {13, 0x90}, {14, 0x01}}), 30);
        // Arrives at 5 ms, while the read waits for its answer at 30 ms. Both kinds of report are
        // therefore on the way at the same time.
        rig.device->sendAfter(5, reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 4}, {10, 4}}));
        const std::optional<MouseConfig> config = QCoro::waitFor(rig.mouse->getMouseConfigInfo());
        QVERIFY(config);
        QCOMPARE(config->dpi1_value, 400);
        // The index comes from the 2 in the settings reply. The 4 in the button report must not
        // get into it.
        QCOMPARE(config->dpi_index, 1);
        QCOMPARE(statuses.size(), 1);
        // The two fours at bytes 9 and 10 are turned into positions counted from zero.
        QVERIFY(statuses.first() == DeviceReport(StatusReport{3, 3}));
    }

    void settingsReadOfASilentMouseIsNoBlock()
    {
        MouseRig rig;
        // No reply gives no settings at all, so a caller cannot mistake defaults for what the
        // mouse holds.
        QCOMPARE(QCoro::waitFor(rig.mouse->getMouseConfigInfo()), std::nullopt);
    }

    void settingsWriteSendsTheBlockAndLogsTheFrame()
    {
        MouseRig rig;
        rig.device->acknowledgeEveryFrame(2);
        const MouseConfig config = settings::builtinSettings();
        // The log shows the frame as decimal numbers, report ID first. The pattern pins only the
        // start, and the comparison below covers the rest of the frame.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[0, 85, 15, 174, 10, 47, 1, 1, 1, 0, 0, 4, 6, 3, 32, 3,")));
        QCoro::waitFor(rig.mouse->setMouseConfigData(config));
        QCOMPARE(rig.device->frames(), QList<QByteArray>{settings::writeFrame(config)});
    }

    void buttonTableCommands()
    {
        MouseRig rig;
        QByteArray table = reportData({0xAA, 8});
        table[8] = 112;
        table[9] = 1;
        rig.device->answerEveryFrame(table, 2);
        const std::optional<ButtonTable> read = QCoro::waitFor(rig.mouse->getMouseKeys());
        QVERIFY(read);
        QCOMPARE(read->size(), 9);
        QCOMPARE(read->first().type, 112);
        QCOMPARE(read->first().code1, 1);

        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^setMouseKeys \\[\\{\"index\":0,")));
        // The script answers this write with the table reply as well, whose code is 8 and not 9.
        // The write still returns true, so its result does not vouch for a matching
        // acknowledgement.
        QVERIFY(QCoro::waitFor(rig.mouse->setMouseKeys(factoryButtons())));
        QCoro::waitFor(rig.mouse->resetAllMouseKeys());
        const QList<QByteArray> frames = rig.device->frames();
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames[0], frame({0, 85, 8, 165, 11, 44, 0, 0, 0, 0, 0}));
        QCOMPARE(frames[1].left(9), QByteArray::fromHex("005509a5222c000000"));
        // Byte 45 is 9 + 4 * 9, the type of entry 9. It is the place where a table write and the
        // factory write differ beyond the buttons.
        QCOMPARE(quint8(frames[1][45]), quint8(33)); // entry 9 of a table write
        QCOMPARE(quint8(frames[2][45]), quint8(0));  // and of the factory write
    }

    void keyTableWriteWithTooFewButtonsSendsNothing()
    {
        MouseRig rig;
        // One button short of the minimum. The call logs its input, then warns and returns false
        // before anything is queued.
        ButtonTable four = factoryButtons();
        four.removeLast();
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^setMouseKeys ")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("needs 5 buttons, got 4")));
        QVERIFY(!QCoro::waitFor(rig.mouse->setMouseKeys(four)));
        QVERIFY(rig.device->written.isEmpty());
    }

    void macroUploadSendsPiecesThenCommit()
    {
        MouseRig rig;
        rig.device->acknowledgeEveryFrame(2);
        const MacroUploadResult result = QCoro::waitFor(rig.mouse->setMacro({pressA()}));
        QVERIFY(result.ok());
        QVERIFY(result.message.isEmpty());
        // The expected frames come from the same builders that the upload can use, so this checks
        // that they are complete and in order, with the commit last, rather than how an image is
        // encoded.
        QList<QByteArray> expected = macros::pieceFrames(macros::buildImage({pressA()}), 0);
        expected.append(macros::commitFrame());
        QCOMPARE(rig.device->frames(), expected);
        QCOMPARE(quint8(expected[0][4]), quint8(124));
    }

    void commandIssuedDuringAnUploadRunsBetweenTwoPieces()
    {
        MouseRig rig;
        rig.device->acknowledgeEveryFrame(5);
        auto upload = rig.mouse->setMacro({pressA()});
        // Issued while the first piece is on the wire, as the macro list does.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^setMouseKeys ")));
        auto keys = rig.mouse->setMouseKeys(factoryButtons());
        QVERIFY(QCoro::waitFor(keys));
        QVERIFY(QCoro::waitFor(upload).ok());
        // The upload queues its second piece only after the first one's reply. The key table write
        // is already in the queue by then and goes first: piece, keys, piece, commit.
        QCOMPARE(commandCodes(*rig.device), (QList<int>{13, 9, 13, 16}));
    }

    void settingsWriteDuringAnUploadAlsoRunsBetweenPieces()
    {
        MouseRig rig;
        rig.device->acknowledgeEveryFrame(5);
        MacroList list;
        for (int i = 0; i < 6; ++i)
            list.append(pressA());
        auto upload = rig.mouse->setMacro(list); // 116 bytes: three pieces
        rig.device->sendAfter(0, reportData({0xAA, 0x0D})); // the first piece's reply
        QTRY_COMPARE(rig.device->written.size(), 2);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[0, 85, 15,")));
        // Two written frames mean that the second piece is on the wire. A write queued now has to
        // come out before the third.
        auto write = rig.mouse->setMouseConfigData(settings::builtinSettings());
        QCoro::waitFor(write);
        QVERIFY(QCoro::waitFor(upload).ok());
        // At 56 bytes a piece, 116 bytes split into 56, 56 and 4. The settings write, 15, sits
        // before the last 13, and the commit still closes the upload.
        QCOMPARE(commandCodes(*rig.device), (QList<int>{13, 13, 15, 13, 16}));
    }

    void macroImageMustFitItsBank_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("accepted");
        // One more event adds four bytes, from 2048 to 2052. The 495 events take 1980 bytes, which
        // leaves 68 for the rest of the image.
        QTest::newRow("exactly 2048 bytes") << 495 << true;
        QTest::newRow("four bytes over") << 496 << false;
    }
    void macroImageMustFitItsBank()
    {
        QFETCH(int, events);
        QFETCH(bool, accepted);
        MouseRig rig;
        rig.device->acknowledgeEveryFrame();
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("macro upload refused: .*2052 bytes")));
        const MacroUploadResult result = QCoro::waitFor(rig.mouse->setMacro({keyPresses(events)}));
        QCOMPARE(result.ok(), accepted);
        if (accepted) {
            // 2048 / 56 is 36 with 32 bytes left over, so there are 37 pieces and one commit.
            QCOMPARE(rig.device->written.size(), 2048 / 56 + 1 + 1);
            QCOMPARE(commandCodes(*rig.device).last(), 16);
        } else {
            QCOMPARE(result.status, MacroUploadResult::Status::ImageTooLarge);
            QVERIFY(result.message.contains(QStringLiteral("2052")));
            // The size is checked before the first piece goes out, so a refused upload changes
            // nothing on the mouse.
            QVERIFY(rig.device->written.isEmpty());
        }
    }

    void moreMacrosThanSlotsAreRefused()
    {
        MouseRig rig;
        rig.device->acknowledgeEveryFrame();
        // The macros are empty, so the image stays small and only their number can be the reason
        // for the refusal.
        MacroList list(33, macro(QStringLiteral("empty"), {}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("macro upload refused: .*at most 32")));
        const MacroUploadResult result = QCoro::waitFor(rig.mouse->setMacro(list));
        QCOMPARE(result.status, MacroUploadResult::Status::TooManyMacros);
        QVERIFY(rig.device->written.isEmpty());

        list.removeLast();
        QVERIFY(QCoro::waitFor(rig.mouse->setMacro(list)).ok());
        // 32 macros are still accepted. Even with no actions they fill two pieces, followed by the
        // commit.
        QCOMPARE(rig.device->written.size(), 3);
    }

    void uploadRunsToItsEndWhenTheMouseIsUnplugged()
    {
        MouseRig rig;
        // The responder is stored in the device, so it holds a plain pointer. A shared one would
        // make the device keep itself alive.
        rig.device->responder = [device = rig.device.get()](const QByteArray &) {
            device->unplugged = true; // gone right after taking the first piece
            return std::optional<ScriptedHidDevice::Answer>();
        };
        const QRegularExpression writeFailed(QStringLiteral("^write failed: .*unplugged"));
        // One warning for the second piece and one for the commit. The first piece was written
        // before the flag took effect, and merely gets no answer.
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        const MacroUploadResult result = QCoro::waitFor(rig.mouse->setMacro({pressA()}));
        // The result tells whether the upload was accepted, not whether it arrived: it is ok
        // although two of the three frames failed.
        QVERIFY(result.ok());
        QCOMPARE(rig.device->written.size(), 1);
        QVERIFY(!rig.mouse->api().commandQueueWrapper().isFlushing);
    }

    void uploadGoesOnWhenTheMouseObjectIsDropped()
    {
        MouseRig rig;
        rig.device->acknowledgeEveryFrame(5);
        auto upload = rig.mouse->setMacro({pressA()});
        // The first piece is on the wire here. The second piece and the commit must still follow,
        // so the upload cannot rely on the mouse object.
        rig.mouse.reset();
        QVERIFY(QCoro::waitFor(upload).ok());
        QCOMPARE(commandCodes(*rig.device), (QList<int>{13, 13, 16}));
    }
};

QTEST_GUILESS_MAIN(TestConnectedMouse)
#include "tst_connectedmouse.moc"
