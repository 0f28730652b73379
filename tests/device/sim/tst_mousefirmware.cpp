// The firmware model answering hand-made frames: replies, memory, refusals and
// the reports it sends of its own accord.
#include "FirmwareRig.h"

#include "device/sim/FirmwareProtocol.h"

using namespace pelmar;
using namespace pelmar::sim;

// Sends command frames to the simulated firmware through a FirmwareRig built anew in every test,
// and checks the answers byte by byte together with the memory they leave behind. Frames come from
// fromFrame(), SettingsFrame or macroPiece() and go through EXCHANGE, which fills reply; what the
// mouse side starts itself is read from rig.reports. Slots ending in _data supply rows to the slot
// of the same name. Macro uploads depend on call order: pieces collect in a pending bank, and the
// commit frame then puts them into the bank in use.
class TestMouseFirmware : public QObject
{
    Q_OBJECT

private slots:
    void presets_data();
    void presets();

    void newMouseAnswers();
    void versionDigits_data();
    void versionDigits();
    void repliesAreAsynchronous_data();
    void repliesAreAsynchronous();

    void settingsWriteThenRead();
    void keyTableWriteThenRead();
    void keyTableFactoryWriteKeepsEntryNineZero();

    void macroUploadWorkedExample();
    void macroUploadSecondExample();
    void macroPiecesWithoutCommitChangeNothing();

    void refusedFrames_data();
    void refusedFrames();
    void refusedOutputReports_data();
    void refusedOutputReports();

    void dpiButtonCyclesLevels();
    void dpiButtonOnNewMouse();
    void reportRateChange();
    void batteryChangeAnswersLaterQueries();
    void statusLightAndMatchReports();
};

void TestMouseFirmware::presets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<QString>("nameContains");
    QTest::newRow("cable") << "cable" << 0xA8A4 << "USB MOUSE";
    QTest::newRow("dongle") << "dongle" << 0xA8A5 << "USB DONGLE";
}

void TestMouseFirmware::presets()
{
    QFETCH(QString, name);
    QFETCH(int, vendorId);
    QFETCH(QString, nameContains);

    const auto preset = SimulatedMousePreset::byName(name);
    // Ends the test on an unknown name, because the next line dereferences the preset.
    QVERIFY(preset);
    FirmwareRig rig(*preset);
    QCOMPARE(rig.device->vendorId(), vendorId);
    QVERIFY(rig.device->productName()->contains(nameContains));
    // 65281 is 0xFF01, one of the usage pages HID leaves to vendors; 16 is the usage on it.
    QVERIFY(rig.device->collections()->contains(HidCollection {65281, 16}));
    QCOMPARE(rig.backend.enumerate().size(), 1);
    // An unknown name has to give an empty result, not some default preset.
    QVERIFY(!SimulatedMousePreset::byName(QStringLiteral("bluetooth")));
}

// Runs the read commands on a mouse that has not been written to. This pins the factory state the
// other tests start from.
void TestMouseFirmware::newMouseAnswers()
{
    FirmwareRig rig;
    QByteArray reply;

    // The leading 0 is the report ID, so 85 becomes data byte 0 and command 3 data byte 1. Bytes
    // not listed are zero.
    EXCHANGE(rig, fromFrame({0, 85, 3}), reply);
    QCOMPARE(reply.size(), 64);
    // The version travels as text without dots: 1.0.3 is the three characters 103 in bytes 23 to
    // 25.
    QCOMPARE(reply.mid(23, 3), QByteArray("103"));

    EXCHANGE(rig, fromFrame({0, 85, 48, 165, 11, 46, 1, 1, 1, 0, 0}), reply);
    QCOMPARE(at(reply, 0), 170);
    QCOMPARE(at(reply, 1), 48);
    // Byte 8 is the charge and byte 9 the charging flag, the same places the report from
    // changeBattery() uses.
    QCOMPARE(at(reply, 8), 100);
    QCOMPARE(at(reply, 9), 0);

    EXCHANGE(rig, fromFrame({0, 85, 8, 165, 11, 44, 0, 0, 0, 0, 0}), reply);
    QCOMPARE(at(reply, 0), 170);
    QCOMPARE(at(reply, 1), 8);
    // Nine entries of four bytes, 36 in all. The table has a tenth entry, which
    // keyTableFactoryWriteKeepsEntryNineZero() covers.
    const QList<int> factory {32, 1, 0, 0, 32, 2, 0, 0, 32, 4, 0, 0, 32, 8, 0, 0, 32, 16, 0, 0,
                              33, 85, 0, 0, 33, 56, 1, 0, 33, 56, 255, 0, 33, 170, 0, 0};
    for (int i = 0; i < factory.size(); ++i)
        QCOMPARE(at(reply, 8 + i), factory[i]);

    // No settings yet: the no-data pattern in bytes 13..15.
    EXCHANGE(rig, fromFrame({0, 85, 14, 165, 11, 48, 1, 1, 1, 0, 0}), reply);
    QCOMPARE(at(reply, 13), 255);
    QCOMPARE(at(reply, 14), 255);
    QCOMPARE(at(reply, 15), 255);
    QVERIFY(!rig.firmware->settings());
    // Reading settings before the first write is a normal request, so the no-data answer must not
    // be logged as a refusal.
    QVERIFY(rig.firmware->protocolErrors().isEmpty());
}

void TestMouseFirmware::versionDigits_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("digits");
    QTest::newRow("1.0.3") << "1.0.3" << true << QByteArray("103");
    QTest::newRow("2.0.1") << "2.0.1" << true << QByteArray("201");
    // The reply has room for one character per part, so 10 cannot be shown. A refused version
    // leaves 1.0.3 in place, hence 103 as the expected digits.
    QTest::newRow("two-digit part") << "10.0.1" << false << QByteArray("103");
    QTest::newRow("not a version") << "abc" << false << QByteArray("103");
}

void TestMouseFirmware::versionDigits()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, digits);

    FirmwareRig rig;
    QCOMPARE(rig.firmware->setFirmwareVersion(version), accepted);
    QByteArray reply;
    EXCHANGE(rig, fromFrame({0, 85, 3}), reply);
    QCOMPARE(reply.mid(23, 3), digits);
}

void TestMouseFirmware::repliesAreAsynchronous_data()
{
    QTest::addColumn<int>("latencyMs");
    // Even without latency the reply has to go through the event loop.
    QTest::newRow("queued") << 0;
    QTest::newRow("timer") << 1;
}

void TestMouseFirmware::repliesAreAsynchronous()
{
    QFETCH(int, latencyMs);
    FirmwareRig rig;
    rig.firmware->setReplyLatency(latencyMs);
    // Uses send() and not EXCHANGE, because the check needs the moment right after the write,
    // before the event loop has run.
    QVERIFY(rig.send(fromFrame({0, 85, 3})));
    QCOMPARE(rig.reports->count(), 0); // never inside the write
    QTRY_COMPARE(rig.reports->count(), 1);
}

// Follows one settings block through three forms: the frame sent, the decoded fields in memory and
// the frame read back. The values differ from the defaults where it matters, so a field that was
// not stored shows up.
void TestMouseFirmware::settingsWriteThenRead()
{
    FirmwareRig rig;
    SettingsFrame settings;
    settings.level = 5;
    settings.rateIndex = 3;
    settings.count = 6;
    settings.wakeup = 1;
    const QByteArray write = settings.data();
    // The host's frame bytes k are data bytes k - 1.
    QCOMPARE(at(write, 13 - 1), 6);
    // The rate is sent one higher than its index: rateIndex 3 goes out as 4 and is stored as 3
    // again.
    QCOMPARE(at(write, 11 - 1), 4);
    // The wake-up flag sits in the upper half of its byte: 1 shifted left by 4 is 16.
    QCOMPARE(at(write, 55 - 1), 16);
    // DPI values take two bytes each, low byte first. Level 5 is 12000, so 224 + 46 * 256 = 12000.
    QCOMPARE(at(write, 24 - 1), 224);
    QCOMPARE(at(write, 25 - 1), 46);

    QByteArray reply;
    EXCHANGE(rig, write, reply);
    QCOMPARE(at(reply, 0), 170);
    QCOMPARE(at(reply, 1), 15);
    QCOMPARE(at(reply, 2), int(ackOk));

    const auto stored = rig.firmware->settings();
    QVERIFY(stored);
    QCOMPARE(stored->dpi_index, 5);
    QCOMPARE(stored->report_rate, 3);
    QCOMPARE(stored->dpi_count, 6);
    QCOMPARE(stored->wakeup_flag, 1);
    QCOMPARE(stored->dpi_values[5], 12000);
    QCOMPARE(stored->sensor_flag, 53);
    // The level in the write takes effect at once; no button press is needed.
    QCOMPARE(rig.firmware->activeDpiLevel(), 5);

    // The read gives the fields back at the reply offsets.
    EXCHANGE(rig, fromFrame({0, 85, 14, 165, 11, 48, 1, 1, 1, 0, 0}), reply);
    // Bytes 9 to 54 have the same offsets in the write and in the reply, so they compare in one
    // step. The header before them differs: a write starts with 85, a reply with 170.
    QCOMPARE(reply.mid(9, 46), write.mid(9, 46));
    QCOMPARE(at(reply, 12), 6);
    QCOMPARE(at(reply, 23), 224);
    QCOMPARE(at(reply, 24), 46);
    QCOMPARE(at(reply, 54), 16);

    const auto json = stored->toJson();
    // An object sorted by key would list dpi6_value before light_mode, so this shows that members
    // keep the order they were added in.
    QCOMPARE(json.begin().key(), std::string("light_mode"));
    // The JSON names count levels from 1, the array from 0: dpi6_value is dpi_values[5].
    QCOMPARE(json["dpi6_value"].get<int>(), 12000);
}

void TestMouseFirmware::keyTableWriteThenRead()
{
    FirmwareRig rig;
    // Buttons 0..4 changed, entries 5..9 the fixed ones of a key table write.
    const QList<int> entries {32, 1, 0, 0, 32, 4, 0, 0, 32, 2, 0, 0, 16, 0, 4, 0, 112, 1, 0, 3,
                              33, 85, 0, 0, 33, 56, 1, 0, 33, 56, 255, 0, 33, 170, 0, 0, 33, 97, 0, 0};
    // Eight data bytes of header; the ten entries of four bytes follow in bytes 8 to 47.
    QByteArray write = fromFrame({0, 85, 9, 165, 34, 44, 0, 0, 0});
    for (int i = 0; i < entries.size(); ++i)
        write[8 + i] = char(entries[i]); // frame byte 9 + i

    QByteArray reply;
    EXCHANGE(rig, write, reply);
    QCOMPARE(at(reply, 1), 9);
    // The table is stored as raw bytes, so entries 5 to 9 come from the frame as well and are not
    // filled in by the firmware.
    QCOMPARE(rig.firmware->buttonTable(), write.mid(8, 40));

    EXCHANGE(rig, fromFrame({0, 85, 8, 165, 11, 44, 0, 0, 0, 0, 0}), reply);
    QCOMPARE(at(reply, 0), 170);
    QCOMPARE(at(reply, 1), 8);
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(at(reply, 8 + i), entries[i]);
}

void TestMouseFirmware::keyTableFactoryWriteKeepsEntryNineZero()
{
    FirmwareRig rig;
    QByteArray write = fromFrame({0, 85, 9, 165, 34, 44, 0, 0, 0});
    // The size is passed explicitly because the table contains zero bytes, at which a plain string
    // constructor would stop.
    const QByteArray factory(reinterpret_cast<const char *>(factoryButtonTable.data()), buttonTableSize);
    write.replace(8, buttonTableSize, factory);
    QByteArray reply;
    EXCHANGE(rig, write, reply);
    // Entry 9 starts at 9 * 4 = 36. keyTableWriteThenRead() stores 33, 97, 0, 0 there; four zeros
    // have to be accepted just as well.
    QCOMPARE(rig.firmware->buttonTable().mid(36, 4), QByteArray(4, '\0'));
    QVERIFY(rig.firmware->protocolErrors().isEmpty());
}

// In a piece, data byte 3 is the checksum, byte 4 the length, the address starts at byte 5 and the
// payload at byte 8. The checksum adds up the bytes from 4 on, modulo 256: for the first piece 56
// + 68 = 124.
void TestMouseFirmware::macroUploadWorkedExample()
{
    FirmwareRig rig;
    QByteArray reply;
    // One macro: key A down, delay 50, key A up.
    EXCHANGE(rig, fromFrame({0, 85, 13, 0, 124, 56, 0, 0, 0, 68, 0}), reply);
    QCOMPARE(at(reply, 1), 13);
    QCOMPARE(at(reply, 2), int(ackOk));
    // Twenty bytes for address 56: eight zeros complete the offset table up to 63, the rest is
    // macro data from 64. The sum is 20 + 56 + 384 = 460, and 460 - 256 = 204.
    EXCHANGE(rig, fromFrame({0, 85, 13, 0, 204, 20, 56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 128, 0, 50, 0, 66, 4, 2, 0, 130, 4}), reply);
    QCOMPARE(at(reply, 2), int(ackOk));
    // The commit frame. Without it the two pieces would stay in the pending bank and macros()
    // would not see them.
    EXCHANGE(rig, fromFrame({0, 85, 16, 165, 34, 0, 0, 0, 5}), reply);
    QCOMPARE(at(reply, 1), 16);
    QVERIFY(rig.firmware->protocolErrors().isEmpty());

    const MacroImage image = rig.firmware->macros();
    QVERIFY2(image.problems.isEmpty(), qPrintable(image.problems.join(u'\n')));
    // The bank opens with 32 offsets of two bytes, low byte first, which take up bytes 0 to 63.
    QCOMPARE(image.entries.size(), 32);
    QVERIFY(image.entries[0]);
    QCOMPARE(image.entries[0]->offset, 68);
    // An event is four bytes: delay low, delay high, type, code. 50, 0, 66, 4 is a press with
    // delay 50 and 2, 0, 130, 4 a release with delay 2. 66 is 64 + 2 and 130 is 128 + 2, where 2
    // marks a key; 4 is the HID usage of A.
    const QList<MacroEvent> expected {{50, macro::kindKey, true, false, 4}, {2, macro::kindKey, false, true, 4}};
    QCOMPARE(image.entries[0]->events, expected);
    // The other offsets are zero, which means no macro in that slot.
    for (int slot = 1; slot < 32; ++slot)
        QVERIFY(!image.entries[slot]);
}

void TestMouseFirmware::macroUploadSecondExample()
{
    FirmwareRig rig;
    // Macro 0 without events, macro 1: Shift down (+15 ms), middle down, middle up.
    QByteArray image(64, '\0');
    // Macro 0 points at 64, where 0, 0, 128, 0 stands for a macro without events. Macro 1 points
    // at 68, right behind it.
    image[0] = char(64);
    image[2] = char(68);
    for (int b : {0, 0, 128, 0, 15, 0, 65, 2, 2, 0, 67, 4, 2, 0, 131, 4})
        image.append(char(b));
    QByteArray reply;
    // The image is 80 bytes and a piece holds at most 56, so it goes out as 56 bytes at address 0
    // and 24 at address 56.
    EXCHANGE(rig, macroPiece(0, image.mid(0, 56)), reply);
    EXCHANGE(rig, macroPiece(56, image.mid(56)), reply);
    EXCHANGE(rig, fromFrame({0, 85, 16, 165, 34, 0, 0, 0, 5}), reply);
    QVERIFY(rig.firmware->protocolErrors().isEmpty());
    QCOMPARE(rig.firmware->macroBank().left(image.size()), image);

    const MacroImage decoded = rig.firmware->macros();
    QVERIFY(decoded.problems.isEmpty());
    QVERIFY(decoded.entries[0]);
    // A macro without events is still a present entry, unlike an unused slot, which has no entry
    // at all.
    QVERIFY(decoded.entries[0]->events.isEmpty());
    QVERIFY(decoded.entries[1]);
    const QList<MacroEvent> expected {{15, macro::kindModifier, true, false, 2},
                                      {2, macro::kindMouseButton, true, false, 4},
                                      {2, macro::kindMouseButton, false, true, 4}};
    QCOMPARE(decoded.entries[1]->events, expected);
}

void TestMouseFirmware::macroPiecesWithoutCommitChangeNothing()
{
    FirmwareRig rig;
    const QByteArray before = rig.firmware->macroBank();
    QByteArray reply;
    EXCHANGE(rig, fromFrame({0, 85, 13, 0, 124, 56, 0, 0, 0, 68, 0}), reply);
    QCOMPARE(rig.firmware->macroBank(), before);
    // The piece did arrive: its offset 68 is 0x44, 0x00. The length 2 is needed because the text
    // would otherwise end at the zero byte.
    QCOMPARE(rig.firmware->pendingMacroBank().left(2), QByteArray("\x44\x00", 2));
}

void TestMouseFirmware::refusedFrames_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");

    // Takes the frame by value, so a row can spoil one byte and leave the shared frame intact for
    // the next row.
    auto with = [](QByteArray d, int dataByte, int value) {
        d[dataByte] = char(value);
        return d;
    };
    const QByteArray settings = SettingsFrame().data();
    const QByteArray keyWrite = fromFrame({0, 85, 9, 165, 34, 44, 0, 0, 0});
    const QByteArray piece = macroPiece(0, QByteArray(56, '\x01'));

    QTest::newRow("marker") << fromFrame({0, 84, 3}) << "command marker";
    QTest::newRow("unknown command") << fromFrame({0, 85, 7}) << "unknown command";
    QTest::newRow("settings read fixed byte")
        << fromFrame({0, 85, 14, 165, 11, 48, 1, 1, 2, 0, 0}) << "byte 7 is 2, expected 1";
    QTest::newRow("version query not zero-filled") << with(fromFrame({0, 85, 3}), 40, 1) << "byte 40 is 1";
    // The missing bytes are zero-filled, so the check trips at byte 5, the first one that should
    // be 1.
    QTest::newRow("battery query short") << fromFrame({0, 85, 48, 165, 11, 46}) << "byte 5 is 0, expected 1";
    // The table ends at byte 47 (8 + 40 - 1); byte 48 is the first one that has to stay zero.
    QTest::newRow("key table write past entry 9") << with(keyWrite, 48, 5) << "byte 48";
    QTest::newRow("settings write reserved byte") << with(settings, 30, 1) << "byte 30";
    QTest::newRow("settings write tail") << with(settings, 56, 1) << "byte 56";
    // The flag belongs in the upper half of byte 54, so 16 is valid and a bare 1 is not.
    QTest::newRow("wake-up not shifted") << with(settings, 54, 1) << "wake-up";
    QTest::newRow("macro checksum") << with(piece, 3, at(piece, 3) + 1) << "checksum";
    // The correct checksum here is 1 + 7 = 8. The row sends 106, the sum with the marker and the
    // command included.
    QTest::newRow("macro checksum over bytes 1..4")
        << with(macroPiece(0, QByteArray(1, '\x07')), 3, (85 + 13 + 1 + 7) & 0xFF) << "checksum";
    // The checksum 0 is right for an empty piece, so the length is the reason for the refusal.
    QTest::newRow("macro length 0") << fromFrame({0, 85, 13, 0, 0, 0}) << "length 0";
    QTest::newRow("macro length 57") << with(piece, 4, 57) << "length 57";
    QTest::newRow("macro address off the piece grid") << macroPiece(10, QByteArray(4, '\x01')) << "address 10";
    // 2016 is 36 * 56 and so on the grid, but 2016 + 56 = 2072 runs past the 2048 bytes of the
    // bank.
    QTest::newRow("macro address past bank 0") << macroPiece(2016, QByteArray(56, '\x01')) << "address 2016";
    QTest::newRow("macro bank 1") << macroPiece(2048, QByteArray(8, '\x01')) << "address 2048";
    // Eight payload bytes fill data bytes 8 to 15, so byte 20 lies outside the piece and has to be
    // zero.
    QTest::newRow("macro byte after the piece")
        << with(macroPiece(0, QByteArray(8, '\x01')), 20, 9) << "after the piece";
    QTest::newRow("commit") << fromFrame({0, 85, 16, 165, 34, 0, 0, 0, 4}) << "byte 7 is 4, expected 5";
}

// A refused frame still gets an answer, so the host does not wait in vain, but it must leave
// memory untouched and be recorded exactly once.
void TestMouseFirmware::refusedFrames()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);

    FirmwareRig rig;
    QSignalSpy refusals(rig.firmware, &MouseFirmware::protocolErrorFound);
    const MouseMemory before = rig.firmware->memory();
    // Compared on its own, because a wrongly accepted piece would change the pending bank while
    // the bank in use stayed the same.
    const QByteArray pendingBefore = rig.firmware->pendingMacroBank();

    QByteArray reply;
    EXCHANGE(rig, data, reply);
    QCOMPARE(at(reply, 0), 170);
    QCOMPARE(at(reply, 1), int(rejectCode));
    // The refusal has its own code in byte 1 and repeats the command byte of the refused frame in
    // byte 2.
    QCOMPARE(at(reply, 2), at(data, 1));

    QCOMPARE(refusals.count(), 1);
    const auto errors = rig.firmware->protocolErrors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].reason.contains(reason), qPrintable(errors[0].reason));
    QCOMPARE(errors[0].frame, data);
    QVERIFY(rig.firmware->memory() == before);
    QCOMPARE(rig.firmware->pendingMacroBank(), pendingBefore);
}

void TestMouseFirmware::refusedOutputReports_data()
{
    QTest::addColumn<int>("reportId");
    QTest::addColumn<int>("size");
    QTest::newRow("report ID 1") << 1 << 64;
    QTest::newRow("65 data bytes") << 0 << 65;
    QTest::newRow("11 data bytes") << 0 << 11;
}

// The content is a valid version query, so the report ID or the size alone causes the refusal.
// Such a report fails in sendReport() itself and does not count as a received frame.
void TestMouseFirmware::refusedOutputReports()
{
    QFETCH(int, reportId);
    QFETCH(int, size);

    FirmwareRig rig;
    QByteArray data(size, '\0');
    data[0] = char(85);
    data[1] = char(3);
    QString error;
    QVERIFY(!rig.device->sendReport(quint8(reportId), data, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(rig.firmware->protocolErrors().size(), 1);
    QCOMPARE(rig.firmware->framesReceived(), 0);

    // Nothing answers the refused report: the next reply is the next command's.
    rig.firmware->sendMatch();
    QTRY_COMPARE(rig.reports->count(), 1);
    QCOMPARE(at(rig.lastReport(), 0), 19);
}

void TestMouseFirmware::dpiButtonCyclesLevels()
{
    FirmwareRig rig;
    SettingsFrame settings;
    settings.count = 3;
    settings.level = 1;
    settings.rateIndex = 2;
    QByteArray reply;
    EXCHANGE(rig, settings.data(), reply);

    // With three levels, starting at 1, the button goes to 2, wraps to 0 and returns to 1.
    const QList<int> expectedLevels {2, 0, 1};
    for (int level : expectedLevels) {
        // The reply to the settings write is already in the spy, so the test waits for one more
        // report and not for a fixed number.
        const auto before = rig.reports->count();
        rig.firmware->pressDpiButton();
        QTRY_COMPARE(rig.reports->count(), before + 1);
        const QByteArray report = rig.lastReport();
        QCOMPARE(at(report, 0), 170);
        QCOMPARE(at(report, 1), 250);
        QCOMPARE(at(report, 8), 16);
        // Reports count levels from 1: level 2 is sent as 3. Byte 10 is the rate index plus one,
        // here 2 + 1.
        QCOMPARE(at(report, 9), level + 1);
        QCOMPARE(at(report, 10), 3);
        QCOMPARE(rig.firmware->settings()->dpi_index, level);
    }
}

void TestMouseFirmware::dpiButtonOnNewMouse()
{
    FirmwareRig rig;
    rig.firmware->pressDpiButton();
    QTRY_COMPARE(rig.reports->count(), 1);
    QCOMPARE(at(rig.lastReport(), 9), 4); // from the factory level 2 to level 3
    QCOMPARE(at(rig.lastReport(), 10), 4);
    QCOMPARE(rig.firmware->activeDpiLevel(), 3);
    QVERIFY(!rig.firmware->settings()); // still holds no settings block
}

void TestMouseFirmware::reportRateChange()
{
    FirmwareRig rig;
    QByteArray reply;
    EXCHANGE(rig, SettingsFrame().data(), reply);
    rig.firmware->changeReportRate(1);
    // One report is the reply to the settings write, the second announces the new rate.
    QTRY_COMPARE(rig.reports->count(), 2);
    QCOMPARE(at(rig.lastReport(), 8), 16);
    QCOMPARE(at(rig.lastReport(), 9), 3);
    // Rate index 1 is sent as 2. Byte 9 still carries the unchanged level, so both values travel
    // in one report.
    QCOMPARE(at(rig.lastReport(), 10), 2);
    QCOMPARE(rig.firmware->settings()->report_rate, 1);
}

void TestMouseFirmware::batteryChangeAnswersLaterQueries()
{
    FirmwareRig rig;
    rig.firmware->changeBattery(42, true);
    QTRY_COMPARE(rig.reports->count(), 1);
    QCOMPARE(at(rig.lastReport(), 1), 48);
    QCOMPARE(at(rig.lastReport(), 8), 42);
    QCOMPARE(at(rig.lastReport(), 9), 1);

    QByteArray reply;
    EXCHANGE(rig, fromFrame({0, 85, 48, 165, 11, 46, 1, 1, 1, 0, 0}), reply);
    QCOMPARE(at(reply, 8), 42);
    QCOMPARE(at(reply, 9), 1);
}

void TestMouseFirmware::statusLightAndMatchReports()
{
    FirmwareRig rig;
    rig.firmware->sendStatus(1);
    rig.firmware->changeLight(3);
    rig.firmware->sendMatch();
    // The three reports are posted without waiting in between and have to arrive in the order of
    // the calls.
    QTRY_COMPARE(rig.reports->count(), 3);
    const QByteArray status = rig.reports->at(0).at(0).toByteArray();
    QCOMPARE(at(status, 0), 170);
    QCOMPARE(at(status, 1), 237);
    QCOMPARE(at(status, 8), 1);
    const QByteArray light = rig.reports->at(1).at(0).toByteArray();
    QCOMPARE(at(light, 1), 250);
    // Light and DPI reports share code 250; byte 8 tells them apart, 17 for light and 16 for level
    // and rate.
    QCOMPARE(at(light, 8), 17);
    QCOMPARE(at(light, 9), 3);
    const QByteArray match = rig.reports->at(2).at(0).toByteArray();
    // The match report starts with 19 and not with 170, so a reader cannot rely on one first byte
    // for everything.
    QCOMPARE(at(match, 0), 19);
    QCOMPARE(at(match, 1), 226);
}

QTEST_GUILESS_MAIN(TestMouseFirmware)
#include "tst_mousefirmware.moc"
