/*
 * Checks which top-level collections ReportDescriptorParser finds in a raw HID report descriptor,
 * whether it saw report IDs, and whether it reached the end without a cut item. Each row holds a
 * byte sequence and the expected summary, and findsTopLevelCollections() parses the bytes once and
 * compares the three fields. The first rows use whole descriptors; the later ones are a few bytes
 * long and isolate one parsing rule or one kind of truncation.
 */
#include "ReportDescriptors.h"

#include "device/hid/ReportDescriptorParser.h"

#include <QTest>

using pelmar::HidCollection;
using pelmar::ReportDescriptorParser;
using namespace pelmar::test::descriptors;

// Needed so that lists of collections can be stored in and fetched from a test data column.
Q_DECLARE_METATYPE(pelmar::HidCollection)

namespace {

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
    // The mouse part nests a physical Pointer collection in its application collection. Only the
    // outer one is reported, so three collections come out and not four.
    QTest::newRow("composite with report IDs")
        << compositeWithReportIds << QList<HidCollection>{{1, 2}, {0x0C, 1}, {1, 0x80}} << true << true;
    QTest::newRow("two interfaces in one descriptor")
        << vendorConfig + bootMouse << QList<HidCollection>{{0xFF01, 0x10}, {1, 2}} << false << true;

    // Page 1 is pushed, 0xFF01 is set and used with usage 0x10, then the pop brings page 1 back.
    // Without the restore, the second collection would come out as {0xFF01, 2}.
    QTest::newRow("push and pop restore the usage page")
        << bytes({0x05, 0x01, 0xA4, 0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1, 0x01, 0xC0, 0xB4, 0x09, 0x02, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{0xFF01, 0x10}, {1, 2}} << false << true;
    // With nothing to restore, the current page 1 has to stay in force.
    QTest::newRow("pop without push is ignored")
        << bytes({0x05, 0x01, 0xB4, 0x09, 0x02, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 2}} << false << true;
    // The four data bytes are little endian, 0x00010002: the high half is page 1 and the low half
    // usage 2. The 0xFF00 page set before it is not used.
    QTest::newRow("extended usage names its own page")
        << bytes({0x06, 0x00, 0xFF, 0x0B, 0x02, 0x00, 0x01, 0x00, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{1, 2}} << false << true;
    // The page is combined with the usage when the collection opens, not when the usage is read,
    // so page 1 still applies to usage 2.
    QTest::newRow("usage page after usage applies to it")
        << bytes({0x09, 0x02, 0x05, 0x01, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 2}} << false << true;
    QTest::newRow("first of several usages names the collection")
        << bytes({0x05, 0x01, 0x09, 0x06, 0x09, 0x02, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 6}} << false
        << true;
    // A usage is local and used up by the collection it names, while the page is global and stays.
    // The second collection therefore gets page 1 with usage 0.
    QTest::newRow("usages do not carry over to the next collection")
        << bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{1, 2}, {1, 0}} << false << true;
    // After the 0xFE prefix come the size 2 and a tag, then two data bytes to step over. Parsing
    // resumes at 0x05; a wrong length would misread the rest.
    QTest::newRow("long item is skipped")
        << bytes({0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0})
        << QList<HidCollection>{{1, 6}} << false << true;
    // An end without an open collection must not push the nesting depth below zero, or the next
    // collection would not count as top level.
    QTest::newRow("stray end collection")
        << bytes({0xC0, 0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0}) << QList<HidCollection>{{1, 2}} << false << true;
    // Nothing was cut off, so an empty descriptor is complete.
    QTest::newRow("empty") << QByteArray() << QList<HidCollection>{} << false << true;

    // The prefix 0x06 announces two data bytes and only one follows. Collections found before the
    // cut are kept.
    QTest::newRow("cut inside a short item")
        << bytes({0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0x06, 0x01}) << QList<HidCollection>{{1, 2}} << false
        << false;
    // The size byte is there but the tag byte is missing.
    QTest::newRow("cut inside a long item header") << bytes({0xFE, 0x05}) << QList<HidCollection>{} << false << false;
    // The header promises five data bytes and one is left, so the parser must not skip past the
    // end of the buffer.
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
    // Order matters in this comparison: collections are expected in the order they appear in the
    // descriptor.
    QCOMPARE(summary.collections, collections);
    QCOMPARE(summary.usesReportIds, usesReportIds);
    QCOMPARE(summary.complete, complete);
}

QTEST_GUILESS_MAIN(TestReportDescriptorParser)
#include "tst_reportdescriptorparser.moc"
