#include "device/hid/ReportDescriptorParser.h"

#include <QTest>

using pelmar::HidCollection;
using pelmar::ReportDescriptorParser;

Q_DECLARE_METATYPE(pelmar::HidCollection)

namespace {

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray result;
    for (quint8 v : values)
        result.append(char(v));
    return result;
}

// A boot-protocol mouse: three buttons and X/Y in a physical collection.
const QByteArray bootMouse = bytes({
    0x05, 0x01, // Usage Page (Generic Desktop)
    0x09, 0x02, // Usage (Mouse)
    0xA1, 0x01, // Collection (Application)
    0x09, 0x01, //   Usage (Pointer)
    0xA1, 0x00, //   Collection (Physical)
    0x05, 0x09, //     Usage Page (Button)
    0x19, 0x01, //     Usage Minimum (1)
    0x29, 0x03, //     Usage Maximum (3)
    0x15, 0x00, //     Logical Minimum (0)
    0x25, 0x01, //     Logical Maximum (1)
    0x95, 0x03, //     Report Count (3)
    0x75, 0x01, //     Report Size (1)
    0x81, 0x02, //     Input (Data, Var, Abs)
    0x95, 0x01, //     Report Count (1)
    0x75, 0x05, //     Report Size (5)
    0x81, 0x01, //     Input (Const)
    0x05, 0x01, //     Usage Page (Generic Desktop)
    0x09, 0x30, //     Usage (X)
    0x09, 0x31, //     Usage (Y)
    0x15, 0x81, //     Logical Minimum (-127)
    0x25, 0x7F, //     Logical Maximum (127)
    0x75, 0x08, //     Report Size (8)
    0x95, 0x02, //     Report Count (2)
    0x81, 0x06, //     Input (Data, Var, Rel)
    0xC0,       //   End Collection
    0xC0,       // End Collection
});

// A boot-protocol keyboard: modifiers, reserved byte, LEDs, six key slots.
const QByteArray bootKeyboard = bytes({
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, // Generic Desktop / Keyboard, Application
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, // Keyboard page, modifiers E0..E7
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01, // reserved byte
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, // LEDs
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, // key array
    0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,
    0xC0,
});

// The mouse's configuration interface: 64 bytes in, 64 bytes out, no report IDs.
const QByteArray vendorConfig = bytes({
    0x06, 0x01, 0xFF, // Usage Page (0xFF01)
    0x09, 0x10,       // Usage (0x10)
    0xA1, 0x01,       // Collection (Application)
    0x09, 0x10,       //   Usage (0x10)
    0x15, 0x00,       //   Logical Minimum (0)
    0x26, 0xFF, 0x00, //   Logical Maximum (255)
    0x75, 0x08,       //   Report Size (8)
    0x95, 0x40,       //   Report Count (64)
    0x81, 0x02,       //   Input (Data, Var, Abs)
    0x09, 0x10,       //   Usage (0x10)
    0x95, 0x40,       //   Report Count (64)
    0x91, 0x02,       //   Output (Data, Var, Abs)
    0xC0,             // End Collection
});

// A receiver's second interface: mouse, consumer control and system control,
// told apart by report IDs.
const QByteArray compositeWithReportIds = bytes({
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, // Generic Desktop / Mouse
    0x85, 0x01,                         //   Report ID (1)
    0x09, 0x01, 0xA1, 0x00,             //   Pointer, Physical
    0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x03, 0x81, 0x01,
    0x05, 0x01, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F, 0x75, 0x10, 0x95, 0x02, 0x09, 0x30, 0x09, 0x31, 0x81, 0x06,
    0xC0, 0xC0,
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, // Consumer / Consumer Control
    0x85, 0x02,                         //   Report ID (2)
    0x19, 0x00, 0x2A, 0x3C, 0x02,       //   Usage Minimum (0), Usage Maximum (0x23C)
    0x15, 0x00, 0x26, 0x3C, 0x02, 0x95, 0x01, 0x75, 0x10, 0x81, 0x00,
    0xC0,
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, // Generic Desktop / System Control
    0x85, 0x03,                         //   Report ID (3)
    0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02,
    0x95, 0x05, 0x81, 0x01,
    0xC0,
});

} // namespace

class TestReportDescriptorParser : public QObject
{
    Q_OBJECT

private slots:
    void findsTopLevelCollections_data();
    void findsTopLevelCollections();
};

void TestReportDescriptorParser::findsTopLevelCollections_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<QList<HidCollection>>("collections");
    QTest::addColumn<bool>("usesReportIds");
    QTest::addColumn<bool>("complete");

    QTest::newRow("boot mouse") << bootMouse << QList<HidCollection>{{1, 2}} << false << true;
    QTest::newRow("boot keyboard") << bootKeyboard << QList<HidCollection>{{1, 6}} << false << true;
    QTest::newRow("vendor configuration") << vendorConfig << QList<HidCollection>{{0xFF01, 0x10}} << false << true;
    QTest::newRow("composite with report IDs")
        << compositeWithReportIds << QList<HidCollection>{{1, 2}, {0x0C, 1}, {1, 0x80}} << true << true;
    QTest::newRow("two interfaces in one descriptor")
        << vendorConfig + bootMouse << QList<HidCollection>{{0xFF01, 0x10}, {1, 2}} << false << true;

    QTest::newRow("push and pop restore the usage page")
        << bytes({0x05, 0x01, 0xA4, 0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1, 0x01, 0xC0, 0xB4, 0x09, 0x02, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{0xFF01, 0x10}, {1, 2}} << false << true;
    QTest::newRow("pop without push is ignored")
        << bytes({0x05, 0x01, 0xB4, 0x09, 0x02, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 2}} << false << true;
    QTest::newRow("extended usage names its own page")
        << bytes({0x06, 0x00, 0xFF, 0x0B, 0x02, 0x00, 0x01, 0x00, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{1, 2}} << false << true;
    QTest::newRow("usage page after usage applies to it")
        << bytes({0x09, 0x02, 0x05, 0x01, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 2}} << false << true;
    QTest::newRow("first of several usages names the collection")
        << bytes({0x05, 0x01, 0x09, 0x06, 0x09, 0x02, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 6}} << false
        << true;
    QTest::newRow("usages do not carry over to the next collection")
        << bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{1, 2}, {1, 0}} << false << true;
    QTest::newRow("long item is skipped")
        << bytes({0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{1, 6}} << false << true;
    QTest::newRow("stray end collection")
        << bytes({0xC0, 0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 2}} << false << true;
    QTest::newRow("empty") << QByteArray() << QList<HidCollection>{} << false << true;

    QTest::newRow("cut inside a short item")
        << bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0x06, 0x01}) << QList<HidCollection>{{1, 2}} << false
        << false;
    QTest::newRow("cut inside a long item header") << bytes({0xFE, 0x05}) << QList<HidCollection>{} << false << false;
    QTest::newRow("cut inside long item data")
        << bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0xFE, 0x05, 0x00, 0x01})
        << QList<HidCollection>{{1, 2}} << false << false;
}

void TestReportDescriptorParser::findsTopLevelCollections()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(QList<HidCollection>, collections);
    QFETCH(bool, usesReportIds);
    QFETCH(bool, complete);

    const auto summary = ReportDescriptorParser::parse(descriptor);
    QCOMPARE(summary.collections, collections);
    QCOMPARE(summary.usesReportIds, usesReportIds);
    QCOMPARE(summary.complete, complete);
}

QTEST_GUILESS_MAIN(TestReportDescriptorParser)
#include "tst_reportdescriptorparser.moc"
