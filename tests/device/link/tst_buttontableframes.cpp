/*
 * Checks the conversion between button tables and the byte layout of their HID reports, on plain
 * byte arrays with no device or event loop. Both directions use entries of four bytes: type,
 * code1, code2, code3. In a read reply entry 0 starts at byte 8, in a written frame at byte 9,
 * because the frame has the report ID in front.
 */
#include "ScriptedHidDevice.h"

#include "device/link/ButtonTableFrames.h"

#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// The name never shows up in the expected frames; it is set so that a record looks like one in
// use.
ButtonAction action(int index, int type, int code1, int code2 = 0, int code3 = 0)
{
    ButtonAction a;
    a.index = index;
    a.keyValue = index;
    a.keyName = QStringLiteral("name%1").arg(index);
    a.type = type;
    a.code1 = code1;
    a.code2 = code2;
    a.code3 = code3;
    return a;
}

// Entry 5, for example, is read from bytes 29 to 32. The cast keeps values above 127, such as
// 0xE9, from coming out negative.
QList<int> entryBytes(const QByteArray &frame, int entry)
{
    QList<int> bytes;
    for (int b = 0; b < 4; ++b)
        bytes.append(quint8(frame[9 + 4 * entry + b]));
    return bytes;
}

// These nine bytes, report ID first, open both the table write and the factory write.
const QByteArray header = QByteArray::fromHex("005509a5222c000000");

} // namespace

class TestButtonTableFrames : public QObject
{
    Q_OBJECT

private slots:
    void readReplyGivesNineUnnamedEntries()
    {
        // The four fields get separate value ranges, so swapped offsets would show. Codes from 200
        // up also catch a signed read.
        QByteArray reply = reportData({0xAA, 8});
        for (int i = 0; i < 9; ++i) {
            reply[8 + 4 * i] = char(16 + i);
            reply[9 + 4 * i] = char(i);
            reply[10 + 4 * i] = char(100 + i);
            reply[11 + 4 * i] = char(200 + i);
        }
        const std::optional<ButtonTable> table = buttons::decodeReadReply(reply);
        QVERIFY(table);
        QCOMPARE(table->size(), 9);
        for (int i = 0; i < 9; ++i) {
            const ButtonAction &entry = table->at(i);
            QCOMPARE(entry.index, i);
            QCOMPARE(entry.keyValue, i);
            QCOMPARE(entry.keyName, QString());
            QCOMPARE(entry.lang, QString());
            QCOMPARE(entry.type, 16 + i);
            QCOMPARE(entry.code1, i);
            QCOMPARE(entry.code2, 100 + i);
            QCOMPARE(entry.code3, 200 + i);
        }
    }

    void readReplyOfZerosGivesEmptyEntries()
    {
        // An entry of zeros still counts: the table keeps its nine places, with type 0 in them.
        const std::optional<ButtonTable> table = buttons::decodeReadReply(reportData({0xAA, 8}));
        QVERIFY(table);
        QCOMPARE(table->size(), 9);
        for (const ButtonAction &entry : *table)
            QCOMPARE(entry.type, 0);
    }

    void otherRepliesGiveNoTable_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("time-out") << QByteArray();
        QTest::newRow("another command") << reportData({0xAA, 9});
        QTest::newRow("no reply marker") << reportData({0x55, 8});
        // The ninth entry ends at byte 43, so a reply needs 44 bytes; 43 cut off its code3.
        QTest::newRow("too short for nine entries") << reportData({0xAA, 8}).left(43);
    }
    void otherRepliesGiveNoTable()
    {
        QFETCH(QByteArray, reply);
        QCOMPARE(buttons::decodeReadReply(reply), std::nullopt);
    }

    void writeTakesTheFirstFiveByPositionAndFixedEntriesAfter()
    {
        ButtonTable table;
        // Unsorted by index, and ten records: position decides, 5..9 never sent.
        table << action(4, 16, 1, 6) << action(0, 32, 2) << action(3, 112, 1, 0, 3) << action(1, 48, 0xE9)
              << action(2, 240, 1, 3);
        for (int i = 5; i < 10; ++i)
            table << action(i, 16, 0, 4);
        const std::optional<QByteArray> frame = buttons::writeFrame(table);
        QVERIFY(frame);
        QCOMPARE(frame->size(), 65);
        QCOMPARE(frame->left(9), header);
        // The record with index 4 comes first in the list and therefore lands in entry 0.
        QCOMPARE(entryBytes(*frame, 0), (QList<int>{16, 1, 6, 0}));
        QCOMPARE(entryBytes(*frame, 1), (QList<int>{32, 2, 0, 0}));
        QCOMPARE(entryBytes(*frame, 2), (QList<int>{112, 1, 0, 3}));
        QCOMPARE(entryBytes(*frame, 3), (QList<int>{48, 0xE9, 0, 0}));
        QCOMPARE(entryBytes(*frame, 4), (QList<int>{240, 1, 3, 0}));
        // The last five entries are constants of the write. The extra records, all {16, 0, 4, 0},
        // leave no trace here.
        QCOMPARE(entryBytes(*frame, 5), (QList<int>{33, 85, 0, 0}));
        QCOMPARE(entryBytes(*frame, 6), (QList<int>{33, 56, 1, 0}));
        QCOMPARE(entryBytes(*frame, 7), (QList<int>{33, 56, 255, 0}));
        QCOMPARE(entryBytes(*frame, 8), (QList<int>{33, 170, 0, 0}));
        QCOMPARE(entryBytes(*frame, 9), (QList<int>{33, 97, 0, 0}));
        // Ten entries end at byte 48, which leaves 16 bytes of padding up to 65.
        QCOMPARE(frame->mid(49), QByteArray(16, '\0'));
    }

    void writeSendsTheLowByteOfEachCode()
    {
        ButtonTable table;
        // 0x110 becomes 0x10, 0x1FF and -1 both become 0xFF, and 256 becomes 0.
        for (int i = 0; i < 5; ++i)
            table << action(i, 0x110, 0x1FF, -1, 256);
        const QByteArray frame = *buttons::writeFrame(table);
        QCOMPARE(entryBytes(frame, 0), (QList<int>{0x10, 0xFF, 0xFF, 0}));
    }

    void writeRefusesFewerThanFiveButtons()
    {
        ButtonTable table;
        for (int i = 0; i < 4; ++i)
            table << action(i, 32, 1 << i);
        QCOMPARE(buttons::writeFrame(table), std::nullopt);
    }

    void factoryFrameSendsEntryNineEmpty()
    {
        const QByteArray frame = buttons::factoryFrame();
        QCOMPARE(frame.size(), 65);
        QCOMPARE(frame.left(9), header);
        const QList<QList<int>> expected{
            {32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0},
            {33, 85, 0, 0}, {33, 56, 1, 0}, {33, 56, 255, 0}, {33, 170, 0, 0}, {0, 0, 0, 0},
        };
        for (int entry = 0; entry < 10; ++entry)
            QCOMPARE(entryBytes(frame, entry), expected[entry]);
        // Byte 45 is where entry 9 starts, so this covers its four bytes and the 16 of padding.
        QCOMPARE(frame.mid(45), QByteArray(20, '\0'));
    }
};

QTEST_GUILESS_MAIN(TestButtonTableFrames)
#include "tst_buttontableframes.moc"
