/*
 * Checks the mouse's settings block in both directions, from the bytes of a read reply to a
 * MouseConfig and from a MouseConfig to a write frame, and also its JSON form. The decoding tests
 * build on one sample reply, storedBlockReply(), and overwrite the bytes they are about; the
 * encoding tests start from the built-in settings and change single fields. Offsets in a frame are
 * one higher than in a reply, because a frame starts with the report ID. The functions are called
 * directly, without a mouse or an event loop.
 */
#include "ScriptedHidDevice.h"

#include "device/link/MouseConfig.h"
#include "device/link/SettingsBlock.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pelmar;
using namespace pelmar::test;
using Json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(pelmar::MouseConfig)

namespace {

// A settings-read reply holding a plausible block.
QByteArray storedBlockReply()
{
    // DPI values are stored low byte first: 0x90, 0x01 is 0x0190, or 400. Report rate and level
    // are stored plus one, and the wake-up flag sits in the high nibble of byte 54. All six DPI
    // values are filled in although only four levels are in use.
    return reportWith({
        {0, 0xAA}, {1, 14},
        {9, 3},                 // light_mode
        {10, 2},                // report rate 250 Hz (+1)
        {11, 4},                // four levels
        {12, 3},                // level 2 (+1)
        {13, 0x90}, {14, 0x01}, // 400
        {15, 0x20}, {16, 0x03}, // 800
        {17, 0xB0}, {18, 0x04}, // 1200
        {19, 0x40}, {20, 0x06}, // 1600
        {21, 0xD0}, {22, 0x07}, // 2000
        {23, 0x60}, {24, 0x09}, // 2400
        {48, 1}, {49, 2}, {50, 0x35}, {51, 4}, {52, 30}, {53, 1}, {54, 0x10},
    });
}

} // namespace

class TestSettingsBlock : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryField()
    {
        const std::optional<MouseConfig> config = settings::decodeReply(storedBlockReply());
        QVERIFY(config);
        QCOMPARE(config->light_mode, 3);
        QCOMPARE(config->report_rate, 1);
        // Byte 11 feeds both dpi_flag and dpi_count, so after a read the two are equal.
        QCOMPARE(config->dpi_flag, 4);
        QCOMPARE(config->dpi_count, 4);
        QCOMPARE(config->dpi_index, 2);
        QCOMPARE(config->dpi1_value, 400);
        QCOMPARE(config->dpi2_value, 800);
        QCOMPARE(config->dpi3_value, 1200);
        QCOMPARE(config->dpi4_value, 1600);
        QCOMPARE(config->dpi5_value, 2000);
        QCOMPARE(config->dpi6_value, 2400);
        QCOMPARE(config->scroll_flag, 1);
        QCOMPARE(config->lod_value, 2);
        QCOMPARE(config->sensor_flag, 0x35);
        QCOMPARE(config->key_respond, 4);
        QCOMPARE(config->sleep_light, 30);
        QCOMPARE(config->highspeed_mode, 1);
        QCOMPARE(config->wakeup_flag, 1);
        // The block has no byte for this field, so it stays absent instead of becoming 0.
        QCOMPARE(config->move_light_flag, std::nullopt);
    }

    void noDataPatternGivesTheBuiltInSettings_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::newRow("all zero") << 0x00;
        QTest::newRow("all erased") << 0xFF;
    }
    // Only the three bytes 13 to 15 decide. The rest of the reply still holds valid values such as
    // light mode 3, so equality with the built-in settings shows that the whole block is replaced,
    // not just the DPI values.
    void noDataPatternGivesTheBuiltInSettings()
    {
        QFETCH(int, pattern);
        QByteArray reply = storedBlockReply();
        for (int i = 13; i <= 15; ++i)
            reply[i] = char(pattern);
        QCOMPARE(settings::decodeReply(reply), settings::builtinSettings());
    }

    void builtInSettingsHoldTheFactoryValues()
    {
        const Json expected = Json::parse(R"({"light_mode":0,"report_rate":3,"dpi_index":2,"dpi_flag":6,
            "dpi_count":6,"dpi1_value":800,"dpi2_value":1600,"dpi3_value":2400,"dpi4_value":3200,
            "dpi5_value":5000,"dpi6_value":12000,"scroll_flag":0,"lod_value":1,"sensor_flag":53,
            "key_respond":8,"sleep_light":10,"highspeed_mode":0,"wakeup_flag":1,"move_light_flag":1})");
        // Comparing the dumped text of an ordered JSON object checks the order of the fields as
        // well as their values.
        QCOMPARE(settings::builtinSettings().toJson().dump(), expected.dump());
    }

    void singleFieldsDecode_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("level byte 2") << 12 << 2 << "dpi_index" << 1;
        QTest::newRow("level byte 1") << 12 << 1 << "dpi_index" << 0;
        // The level stops at 0 for the bytes 1 and 0 alike, while the report rate below has no
        // such floor and turns a byte 0 into -1.
        QTest::newRow("level byte 0") << 12 << 0 << "dpi_index" << 0;
        // 0x1F gives 1 because the low nibble is dropped.
        QTest::newRow("wake-up high nibble only") << 54 << 0x1F << "wakeup_flag" << 1;
        QTest::newRow("report rate byte 0") << 10 << 0 << "report_rate" << -1;
        QTest::newRow("DPI below the limit") << 15 << 30 << "dpi2_value" << 50;
    }
    void singleFieldsDecode()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QString, field);
        QFETCH(int, expected);
        QByteArray reply = storedBlockReply();
        reply[offset] = char(value);
        // Clears the high byte so that the value is really 30. With the sample's 0x03 left in
        // place it would be 0x031E, or 798, which is within the limits.
        if (offset == 15)
            reply[16] = 0;
        const std::optional<MouseConfig> config = settings::decodeReply(reply);
        QVERIFY(config);
        QCOMPARE(config->toJson().at(field.toStdString()).get<int>(), expected);
    }

    void partlyErasedValuesDecodeAndAreLimited()
    {
        QByteArray reply = storedBlockReply();
        reply[13] = char(0xFF);
        reply[14] = char(0xFF);
        // One byte that breaks the pattern is enough for the block to count as data. The first DPI
        // value is then 0xFFFF, or 65535, and is cut to the upper limit.
        reply[15] = 0;
        const std::optional<MouseConfig> config = settings::decodeReply(reply);
        QVERIFY(config);
        QCOMPARE(config->dpi1_value, 50000);
        QCOMPARE(config->light_mode, 3); // decoded, not the built-in block
    }

    void emptyOrShortReplyIsNoBlock_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("time-out") << QByteArray();
        // left(54) keeps bytes 0 to 53, so just the last byte of the block, at offset 54, is
        // missing.
        QTest::newRow("cut before the wake-up byte") << storedBlockReply().left(54);
    }
    void emptyOrShortReplyIsNoBlock()
    {
        QFETCH(QByteArray, reply);
        // No answer must stay distinct from a mouse that answers with a blank block, which decodes
        // to the built-in settings.
        QCOMPARE(settings::decodeReply(reply), std::nullopt);
    }

    void validateDpiValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // NaN compares false with every number, so a plain clamp would let it through; it has to
        // end at the lower limit.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 50.0;
        QTest::newRow("negative") << -5.0 << 50.0;
        QTest::newRow("below") << 49.0 << 50.0;
        QTest::newRow("lowest") << 50.0 << 50.0;
        QTest::newRow("inside") << 1600.0 << 1600.0;
        QTest::newRow("highest") << 50000.0 << 50000.0;
        QTest::newRow("above") << 65535.0 << 50000.0;
    }
    void validateDpiValue()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(settings::validateDpiValue(value), expected);
    }

    // Builds the expected frame by hand from literal bytes, so that it does not share a mistake
    // with the encoder. Bytes 26 to 48 stay zero.
    void writeFramePutsEachFieldAtItsByte()
    {
        MouseConfig config = settings::builtinSettings();
        config.light_mode = 7;
        config.dpi_index = 5;
        config.report_rate = 3;
        config.dpi_count = 6;
        config.wakeup_flag = 1;
        config.dpi6_value = 12000;
        config.scroll_flag = 1;
        config.lod_value = 2;
        config.sensor_flag = 0x35;
        config.key_respond = 4;
        config.sleep_light = 30;
        config.highspeed_mode = 1;

        // One byte of report ID and 64 bytes of data.
        QByteArray expected(65, '\0');
        // The fields start at index 10: light mode 7, report rate 3 sent as 4, six levels, and
        // level 5 sent as 6.
        const QList<int> head{0, 85, 15, 174, 10, 47, 1, 1, 1, 0, 7, 4, 6, 6};
        for (int i = 0; i < head.size(); ++i)
            expected[i] = char(head[i]);
        const QList<int> dpis{800, 1600, 2400, 3200, 5000, 12000};
        for (int level = 0; level < 6; ++level) {
            // Level 0 lands on bytes 14 and 15, level 5 on bytes 24 and 25.
            expected[14 + 2 * level] = char(dpis[level] & 0xFF);
            expected[15 + 2 * level] = char(dpis[level] >> 8);
        }
        // The closing 16 is the wake-up flag 1 shifted into the high nibble.
        const QList<int> tail{1, 2, 0x35, 4, 30, 1, 16};
        for (int i = 0; i < tail.size(); ++i)
            expected[49 + i] = char(tail[i]);

        const QByteArray frame = settings::writeFrame(config);
        QCOMPARE(frame, expected);
        // Spells out the last pair once more without the loop's arithmetic: 46 * 256 + 224 =
        // 12000.
        QCOMPARE(quint8(frame[24]), quint8(224));
        QCOMPARE(quint8(frame[25]), quint8(46));
    }

    void fieldsNotOnTheWireChangeNothing()
    {
        const MouseConfig base = settings::builtinSettings();
        MouseConfig changed = base;
        changed.move_light_flag = 0;
        changed.dpi_flag = 2; // byte 12 carries dpi_count
        changed.unknownMembers["colour"] = "red";
        QCOMPARE(settings::writeFrame(changed), settings::writeFrame(base));
    }

    void absentFieldsAreSentAsZero()
    {
        MouseConfig config = settings::builtinSettings();
        config.light_mode.reset();
        config.report_rate.reset();
        config.dpi_index.reset();
        config.wakeup_flag.reset();
        const QByteArray frame = settings::writeFrame(config);
        // The plus one for report rate and level applies only to a value that is there: an absent
        // one is sent as 0, not 1.
        QCOMPARE(int(frame[10]), 0);
        QCOMPARE(int(frame[11]), 0);
        QCOMPARE(int(frame[13]), 0);
        QCOMPARE(int(frame[55]), 0);
    }

    void valuesAreSentAsTheirLowByte()
    {
        MouseConfig config = settings::builtinSettings();
        config.sleep_light = 300;   // 0x12C
        // The plus one turns -1 back into 0, so a report rate byte of 0 survives being read and
        // written again.
        config.report_rate = -1;    // as read from a byte 0
        const QByteArray frame = settings::writeFrame(config);
        QCOMPARE(quint8(frame[53]), quint8(0x2C));
        QCOMPARE(quint8(frame[11]), quint8(0));
    }

    // Reading a block and writing it back unchanged must not alter what the mouse holds. This
    // works for the sample because its DPI values are within the limits and the low nibble of its
    // wake-up byte is zero; 0x1F would come back as 0x10.
    void decodedBlockWritesBackTheSameBytes()
    {
        const QByteArray reply = storedBlockReply();
        const QByteArray frame = settings::writeFrame(*settings::decodeReply(reply));
        // Frame byte k is reply byte k - 1 for every field of the block.
        QCOMPARE(frame.mid(10, 16), reply.mid(9, 16));
        QCOMPARE(frame.mid(49, 7), reply.mid(48, 7));
    }

    void jsonKeepsFieldOrderAndUnknownMembers()
    {
        const Json stored = Json::parse(R"({"dpi_count":6,"profileColour":"blue","light_mode":1,
            "move_light_flag":0,"extra":{"a":1}})");
        const std::optional<MouseConfig> config = MouseConfig::fromJson(stored);
        QVERIFY(config);
        QCOMPARE(config->light_mode, 1);
        QCOMPARE(config->dpi_count, 6);
        QCOMPARE(config->report_rate, std::nullopt);
        // Known fields come out in a fixed order, so light_mode moves ahead of dpi_count. Unknown
        // members follow in the order they were read, and fields that were absent, such as
        // report_rate, are left out.
        QCOMPARE(QString::fromStdString(config->toJson().dump()),
                 QStringLiteral(R"({"light_mode":1,"dpi_count":6,"move_light_flag":0,"profileColour":"blue","extra":{"a":1}})"));
    }

    void jsonRoundTripsTheBuiltInBlock()
    {
        const MouseConfig config = settings::builtinSettings();
        QCOMPARE(MouseConfig::fromJson(config.toJson()), config);
    }

    void jsonReadsNumbersGivenAsText()
    {
        // A number with a zero fraction counts as whole, so 2.0 is taken as 2, while the 1.5 in
        // the test below is refused.
        const std::optional<MouseConfig> config = MouseConfig::fromJson(Json::parse(R"({"dpi1_value":"800","report_rate":2.0})"));
        QVERIFY(config);
        QCOMPARE(config->dpi1_value, 800);
        QCOMPARE(config->report_rate, 2);
    }

    void jsonRefusesWhatAFieldCannotHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not an object") << R"([1,2])";
        QTest::newRow("text that is no number") << R"({"dpi1_value":"fast"})";
        QTest::newRow("fraction") << R"({"dpi_index":1.5})";
        QTest::newRow("object") << R"({"lod_value":{}})";
    }
    // One unusable field makes the whole object invalid; it is not skipped or replaced by a
    // default.
    void jsonRefusesWhatAFieldCannotHold()
    {
        QFETCH(QString, text);
        QCOMPARE(MouseConfig::fromJson(Json::parse(text.toStdString())), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSettingsBlock)
#include "tst_settingsblock.moc"
