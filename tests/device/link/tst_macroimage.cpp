/*
 * Pins down, byte for byte, how a macro list becomes the memory image sent to the device, how that
 * image is cut into frames, and how macro records are read from and written to JSON. The image
 * starts with a 64-byte table of two-byte offsets, low byte first, followed by a four-byte empty
 * macro at 64 and the recorded events from 68 on, four bytes each. pieceFrames then takes the
 * image 56 bytes at a time and wraps each piece in a 65-byte frame with length, address and
 * checksum. The expected bytes are written out by hand, so a change of layout shows up here.
 */
#include "MacroBuilders.h"

#include "device/link/MacroImage.h"

#include <QTest>

using namespace pelmar;
using namespace pelmar::test;
using Json = nlohmann::ordered_json;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

// Pads with zeros to the full 65 bytes. The leading part must not be longer than that, as the
// count passed on would become negative.
QByteArray frame(const QByteArray &leading)
{
    return leading + zeros(65 - int(leading.size()));
}

} // namespace

class TestMacroImage : public QObject
{
    Q_OBJECT

private slots:
    void oneKeyMacroGivesTheWorkedImageAndFrames()
    {
        const QByteArray image = macros::buildImage({pressA()});
        // The slot holds 68, where the first event starts. An event is its delay in two bytes,
        // then a flag byte and a code. In the flag byte 128 marks the macro's last event, 64 a
        // press, and the low bits the kind: 66 is 64 + 2, a key pressed, and 130 is 128 + 2, a key
        // released as the last event.
        const QByteArray expectedImage = bytes({68, 0}) + zeros(62) + bytes({0, 0, 128, 0, 50, 0, 66, 4, 2, 0, 130, 4});
        QCOMPARE(image, expectedImage);
        QCOMPARE(image.size(), 76);

        const QList<QByteArray> frames = macros::pieceFrames(image, 0);
        QCOMPARE(frames.size(), 2);
        // Byte 4 is the checksum: 56 for the length, 0 for the address and 68 from the piece give
        // 124.
        QCOMPARE(frames[0], frame(bytes({0, 85, 13, 0, 124, 56, 0, 0, 0, 68, 0})));
        // The remaining 76 - 56 = 20 bytes go to address 56. Length, address and piece add up to
        // 20 + 56 + 384 = 460, of which the low byte, 204, is kept.
        QCOMPARE(frames[1], frame(bytes({0, 85, 13, 0, 204, 20, 56, 0, 0}) + image.mid(56)));
        QCOMPARE(macros::commitFrame(), frame(bytes({0, 85, 16, 165, 34, 0, 0, 0, 5})));
    }

    void secondExampleFoldsDelaysAndPlaysModifiersAndButtons()
    {
        const MacroList list{
            macro(QStringLiteral("empty"), {}),
            macro(QStringLiteral("shift click"),
                  {delayAction(30), keyAction(QStringLiteral("ShiftLeft"), QStringLiteral("keydown")), delayAction(0),
                   delayAction(5), buttonAction(QStringLiteral("1"), QStringLiteral("mousedown")),
                   buttonAction(QStringLiteral("1"), QStringLiteral("mouseup"))}),
        };
        const QByteArray image = macros::buildImage(list);
        QCOMPARE(image.left(4), bytes({64, 0, 68, 0}));
        QCOMPARE(image.mid(4, 60), zeros(60));
        // The delay of 30 has no event before it and is lost. After the Shift press, the delay of
        // 0 counts as 10 and the 5 is added, giving 15. The button press has no delay behind it
        // and gets 2.
        QCOMPARE(image.mid(64), bytes({0, 0, 128, 0, 15, 0, 65, 2, 2, 0, 67, 4, 2, 0, 131, 4}));
    }

    void emptyListIsTheTableAndTheEmptyMacro()
    {
        const QByteArray image = macros::buildImage({});
        QCOMPARE(image, zeros(64) + bytes({0, 0, 128, 0}));
        const QList<QByteArray> frames = macros::pieceFrames(image, 0);
        // The 68 bytes split into 56 and 12. The first frame carries table bytes alone; the second
        // starts with the table's last 8 bytes and ends with the empty macro.
        QCOMPARE(frames.size(), 2);
        QCOMPARE(quint8(frames[0][5]), quint8(56));
        QCOMPARE(quint8(frames[1][5]), quint8(12));
        QCOMPARE(frames[1].mid(6, 2), bytes({56, 0}));
        QCOMPARE(frames[1].mid(9, 12), zeros(8) + bytes({0, 0, 128, 0}));
        QCOMPARE(frames[1].mid(21), zeros(44));
    }

    void slotsPointAtEventsOrTheEmptyMacro()
    {
        const MacroList list{
            pressA(),
            macro(QStringLiteral("delays only"), {delayAction(100), delayAction(20)}),
            pressA(),
        };
        const QByteArray image = macros::buildImage(list);
        // Slot 2 starts after macro 0's two events; unused slots stay 0, 0.
        QCOMPARE(image.left(8), bytes({68, 0, 64, 0, 76, 0, 0, 0}));
        QCOMPARE(image.mid(8, 56), zeros(56));
        // Equal macros are not merged: slots 0 and 2 each have their own two events, which makes
        // four events of four bytes after the 68 fixed bytes. The macro made of delays alone adds
        // nothing and points at 64.
        QCOMPARE(image.size(), 68 + 4 * 4);
    }

    void delaysFollowTheEventBeforeThem_data()
    {
        QTest::addColumn<QList<MacroAction>>("actions");
        QTest::addColumn<QByteArray>("events");
        const MacroAction down = keyAction(QStringLiteral("KeyB"), QStringLiteral("keydown"));
        QTest::newRow("no delay after the event: 2") << QList<MacroAction>{down} << bytes({2, 0, 0xC2, 5});
        QTest::newRow("delay 0 counts as 10") << QList<MacroAction>{down, delayAction(0)} << bytes({10, 0, 0xC2, 5});
        QTest::newRow("missing delay counts as 10")
            << QList<MacroAction>{down, delayAction(std::nullopt)} << bytes({10, 0, 0xC2, 5});
        // 300 + 200 = 500, which is 0x01F4 and is stored low byte first.
        QTest::newRow("consecutive delays add up")
            << QList<MacroAction>{down, delayAction(300), delayAction(200)} << bytes({0xF4, 0x01, 0xC2, 5});
        // 70000 - 65536 = 4464, or 0x1170. The delay wraps around rather than stopping at the
        // largest value.
        QTest::newRow("70000 ms keeps its low 16 bits")
            << QList<MacroAction>{down, delayAction(70000)} << bytes({0x70, 0x11, 0xC2, 5});
        QTest::newRow("delay before the first event is dropped")
            << QList<MacroAction>{delayAction(500), down} << bytes({2, 0, 0xC2, 5});
        QTest::newRow("other action types are skipped")
            << QList<MacroAction>{[] { MacroAction odd; odd.type = 7; return odd; }(), down} << bytes({2, 0, 0xC2, 5});
    }
    void delaysFollowTheEventBeforeThem()
    {
        QFETCH(QList<MacroAction>, actions);
        QFETCH(QByteArray, events);
        const QByteArray image = macros::buildImage({macro(QStringLiteral("m"), actions)});
        // With a single macro its events start at 68, so the rest of the image is exactly its
        // event list.
        QCOMPARE(image.mid(68), events);
    }

    void seventyThousandMsIsWrittenAs4464()
    {
        const QByteArray record = macros::encodeEvent({4, QStringLiteral("keyup"), 70000}, false);
        QCOMPARE(quint8(record[0]) | (quint8(record[1]) << 8), 4464);
    }

    void eventRecordsEncodeKindPressAndCode_data()
    {
        QTest::addColumn<MacroAction>("action");
        QTest::addColumn<QByteArray>("record"); // last event of its macro
        // A modifier has kind 1 and its code is one bit of a mask: left Ctrl 1, right Alt 64,
        // right GUI 128. Other keys have kind 2 and a key number, as Z with 29. The flag byte is
        // 0xC1 for a press and 0x81 for a release, since a sole event is also the last.
        QTest::newRow("left Ctrl down") << keyAction(QStringLiteral("ControlLeft"), QStringLiteral("keydown")) << bytes({2, 0, 0xC1, 1});
        QTest::newRow("right GUI up") << keyAction(QStringLiteral("MetaRight"), QStringLiteral("keyup")) << bytes({2, 0, 0x81, 128});
        QTest::newRow("right Alt down") << keyAction(QStringLiteral("AltRight"), QStringLiteral("keydown")) << bytes({2, 0, 0xC1, 64});
        QTest::newRow("key Z up") << keyAction(QStringLiteral("KeyZ"), QStringLiteral("keyup")) << bytes({2, 0, 0x82, 29});
        QTest::newRow("key not set yet") << keyAction(QString(), QStringLiteral("keydown")) << bytes({2, 0, 0xC2, 0});
        // A key without a known code is still written as an event, with code 0, so the macro keeps
        // its length and timing.
        QTest::newRow("unknown key code") << keyAction(QStringLiteral("Lang1"), QStringLiteral("keydown")) << bytes({2, 0, 0xC2, 0});
        QTest::newRow("left button as text") << buttonAction(QStringLiteral("0"), QStringLiteral("mousedown")) << bytes({2, 0, 0xC3, 1});
        QTest::newRow("right button as number") << buttonAction(2, QStringLiteral("mousedown")) << bytes({2, 0, 0xC3, 2});
        // The button codes are not simply 1 shifted by the web number: middle is web button 1 but
        // code 4, and right is web button 2 but code 2.
        QTest::newRow("middle button") << buttonAction(1, QStringLiteral("mouseup")) << bytes({2, 0, 0x83, 4});
        QTest::newRow("back button") << buttonAction(QStringLiteral("3"), QStringLiteral("mouseup")) << bytes({2, 0, 0x83, 8});
        QTest::newRow("forward button") << buttonAction(4, QStringLiteral("mousedown")) << bytes({2, 0, 0xC3, 16});
        QTest::newRow("unknown button plays left") << buttonAction(9, QStringLiteral("mousedown")) << bytes({2, 0, 0xC3, 1});
    }
    void eventRecordsEncodeKindPressAndCode()
    {
        QFETCH(MacroAction, action);
        QFETCH(QByteArray, record);
        QCOMPARE(macros::buildImage({macro(QStringLiteral("m"), {action})}).mid(68), record);
    }

    void checksumCoversLengthAddressAndPieceOnly()
    {
        MacroList list;
        // Twelve macros of two events make 68 + 96 = 164 bytes, enough for two full pieces and a
        // last one of 52, so that both lengths are covered.
        for (int i = 0; i < 12; ++i)
            list.append(pressA());
        const QByteArray image = macros::buildImage(list);
        const QList<QByteArray> frames = macros::pieceFrames(image, 0);
        // Adding 55 before dividing rounds up: 164 + 55 = 219, and 219 / 56 gives 3 frames.
        QCOMPARE(frames.size(), int((image.size() + 55) / 56));
        for (qsizetype e = 0; e < frames.size(); ++e) {
            const QByteArray &f = frames[e];
            QCOMPARE(f.size(), 65);
            const int length = quint8(f[5]);
            QCOMPARE(quint8(f[6]) | (quint8(f[7]) << 8), int(56 * e));
            QCOMPARE(f.mid(9, length), image.mid(56 * e, 56));
            int sum = 0;
            for (int i = 5; i < 9 + length; ++i)
                sum += quint8(f[i]);
            // Frame bytes 1 to 4 (marker, command, 0, checksum) are not summed.
            QCOMPARE(quint8(f[4]), quint8(sum & 0xFF));
        }
    }

    void piecesOfALaterBankAreAddressedInIt()
    {
        const QList<QByteArray> frames = macros::pieceFrames(macros::buildImage({pressA()}), 1);
        // A bank spans 2048 bytes, so bank 1 moves the piece addresses by 0x0800. The image's own
        // slot offsets are built without knowing the bank.
        QCOMPARE(frames[0].mid(6, 2), bytes({0x00, 0x08}));  // 2048
        QCOMPARE(frames[1].mid(6, 2), bytes({0x38, 0x08}));  // 2048 + 56
    }

    void recordsKeepFieldsWebCodeFormAndUnknownMembers()
    {
        const Json stored = Json::parse(R"([{"name":"m1","type":3,"actions":[
            {"id":"a","type":3,"webCode":"1","action":"mousedown"},
            {"id":"b","type":3,"webCode":1,"action":"mouseup","note":"x"},
            {"id":"c","type":2,"action":"","delay":40},
            {"id":"d","type":1,"webCode":"KeyA","action":"keydown"}],"colour":"red"}])");
        const std::optional<MacroList> list = macroListFromJson(stored);
        QVERIFY(list);
        QCOMPARE(list->size(), 1);
        const MacroRecord &m = list->first();
        QCOMPARE(m.name, QStringLiteral("m1"));
        QCOMPARE(m.type, 3);
        QCOMPARE(m.actions.size(), 4);
        // The text 1 and the number 1 name the same button and read alike, but the record
        // remembers which form it had, as the round trip below requires.
        QCOMPARE(m.actions[0].webCodeText(), m.actions[1].webCodeText());
        QCOMPARE(m.actions[2].delay, std::optional<qint64>(40));
        QVERIFY(!m.actions[2].webCode.isValid());
        // Comparing the dumped text also checks the order of the members, the absent webCode, and
        // the unknown members note and colour, which have to survive on the action and on the
        // macro.
        QCOMPARE(macroListToJson(*list).dump(), stored.dump());
    }

    void unreadableRecordsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not a list") << R"({"name":"m"})";
        QTest::newRow("name not text") << R"([{"name":5,"type":0,"actions":[]}])";
        QTest::newRow("actions not a list") << R"([{"name":"m","type":0,"actions":{}}])";
        QTest::newRow("action not an object") << R"([{"name":"m","type":0,"actions":[3]}])";
        QTest::newRow("webCode neither text nor number") << R"([{"name":"m","type":0,"actions":[{"id":"a","type":1,"webCode":true,"action":"keydown"}]}])";
    }
    void unreadableRecordsAreRefused()
    {
        QFETCH(QString, text);
        // Every row is valid JSON, so the parse succeeds and the refusal comes from
        // macroListFromJson. One bad action is enough to refuse the whole list; nothing is
        // returned in part.
        QCOMPARE(macroListFromJson(Json::parse(text.toStdString())), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestMacroImage)
#include "tst_macroimage.moc"
