/*
 * Checks marker substitution by placeholders::fill and number formatting by
 * placeholders::valueText through Qt Test tables. Qt Test pairs a test slot with the slot of the
 * same name ending in _data: the data slot declares typed columns and adds rows, then the test
 * slot runs once per row and reads the cells by column name. The fill table expects one output for
 * both escaping modes, while a separate table covers values on which the modes may differ.
 */
#include "i18n/Placeholders.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
namespace placeholders = pelmar::placeholders;
using placeholders::ValueEscaping;

class TestPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void valuesAreHtmlEscaped_data();
    void valuesAreHtmlEscaped();
    void numbersArePlainDecimal_data();
    void numbersArePlainDecimal();
};

void TestPlaceholders::fill_data()
{
    // Rows must stream their cells in this column order and with these exact types, because QFETCH
    // in fill() looks them up by name and type.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one marker") << u"Found {{count}} devices"_s << QVariantMap{{u"count"_s, 3}}
                                << u"Found 3 devices"_s;
    QTest::newRow("several markers and lines")
        << u"a:{{x}}\nb:{{y}}\nc:{{x}}"_s << QVariantMap{{u"x"_s, u"1"_s}, {u"y"_s, 2}}
        << u"a:1\nb:2\nc:1"_s;
    QTest::newRow("name with spaces is trimmed") << u"Less than {{ val }}"_s
                                                 << QVariantMap{{u"val"_s, u"5%"_s}} << u"Less than 5%"_s;
    QTest::newRow("name with tab is trimmed") << u"[{{\tval  }}]"_s << QVariantMap{{u"val"_s, 7}}
                                              << u"[7]"_s;
    // A marker without a usable value stays exactly as typed. This row and the next three cover an
    // empty map, a missing name, an invalid QVariant and a name that differs only in case.
    QTest::newRow("no values keeps the marker") << u"Less than {{val}}"_s << QVariantMap{}
                                                << u"Less than {{val}}"_s;
    QTest::newRow("other value keeps the marker")
        << u"{{a}} and {{b}}"_s << QVariantMap{{u"a"_s, u"x"_s}} << u"x and {{b}}"_s;
    QTest::newRow("invalid value keeps the marker")
        << u"{{a}}"_s << QVariantMap{{u"a"_s, QVariant()}} << u"{{a}}"_s;
    QTest::newRow("names are case-sensitive") << u"{{Count}}"_s << QVariantMap{{u"count"_s, 1}}
                                              << u"{{Count}}"_s;
    // An empty string counts as a value, so the marker disappears, unlike with the invalid
    // QVariant above.
    QTest::newRow("empty value") << u"<{{a}}>"_s << QVariantMap{{u"a"_s, u""_s}} << u"<>"_s;
    // Substitution is a single pass: {{a}} yields the text {{b}}, which stays, and only the {{b}}
    // of the input becomes B. A second pass would give BB.
    QTest::newRow("value is not scanned again")
        << u"{{a}}{{b}}"_s << QVariantMap{{u"a"_s, u"{{b}}"_s}, {u"b"_s, u"B"_s}} << u"{{b}}B"_s;
    QTest::newRow("single braces are text") << u"{count} {{count}"_s << QVariantMap{{u"count"_s, 1}}
                                            << u"{count} {{count}"_s;
    QTest::newRow("chinese text") << u"当前发现 {{count}} 个设备"_s << QVariantMap{{u"count"_s, 3}}
                                  << u"当前发现 3 个设备"_s;
    QTest::newRow("empty text") << QString() << QVariantMap{{u"a"_s, 1}} << QString();
}

void TestPlaceholders::fill()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, values);
    QFETCH(QString, expected);
    // Both modes share one expected text, so values in this table must not contain characters that
    // Html mode escapes.
    QCOMPARE(placeholders::fill(text, values, ValueEscaping::Html), expected);
    QCOMPARE(placeholders::fill(text, values, ValueEscaping::None), expected);
}

void TestPlaceholders::valuesAreHtmlEscaped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("ampersand") << u"a&b"_s << u"a&amp;b"_s;
    QTest::newRow("angle brackets") << u"<b>x</b>"_s << u"&lt;b&gt;x&lt;&#x2F;b&gt;"_s;
    QTest::newRow("quotes") << uR"("it's")"_s << u"&quot;it&#39;s&quot;"_s;
    QTest::newRow("slash") << u"1/2"_s << u"1&#x2F;2"_s;
    // The ampersand is escaped even where it already begins an entity, so a renderer shows the
    // value as typed.
    QTest::newRow("already an entity") << u"&amp;"_s << u"&amp;amp;"_s;
    QTest::newRow("plain") << u"5%"_s << u"5%"_s;
}

void TestPlaceholders::valuesAreHtmlEscaped()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    const QVariantMap values{{u"v"_s, value}};
    // The brackets pin down the edges of the replaced part: 1/2 gives [1&#x2F;2] with Html and
    // [1/2] with None.
    QCOMPARE(placeholders::fill(u"[{{v}}]"_s, values, ValueEscaping::Html), u"["_s + escaped + u"]"_s);
    QCOMPARE(placeholders::fill(u"[{{v}}]"_s, values, ValueEscaping::None), u"["_s + value + u"]"_s);
    // The text around the markers is never escaped.
    QCOMPARE(placeholders::fill(u"<&>"_s, values, ValueEscaping::Html), u"<&>"_s);
}

void TestPlaceholders::numbersArePlainDecimal_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("int") << QVariant(3) << u"3"_s;
    QTest::newRow("negative int") << QVariant(-42) << u"-42"_s;
    // This exceeds the 32-bit range, so a conversion through int would lose digits.
    QTest::newRow("long long") << QVariant(qlonglong(12345678901234)) << u"12345678901234"_s;
    QTest::newRow("unsigned") << QVariant(24000u) << u"24000"_s;
    QTest::newRow("whole double") << QVariant(1000.0) << u"1000"_s;
    QTest::newRow("fraction") << QVariant(0.5) << u"0.5"_s;
    // The sum is not the double nearest to 0.3, so it takes 17 significant digits to read back as
    // the same value.
    QTest::newRow("shortest round trip") << QVariant(0.1 + 0.2) << u"0.30000000000000004"_s;
    // Exponents must not appear in either direction: 1e20 is written out with 20 zeros, and 1e-7
    // below with seven decimals.
    QTest::newRow("large double") << QVariant(1e20) << u"100000000000000000000"_s;
    QTest::newRow("small double") << QVariant(1e-7) << u"0.0000001"_s;
    QTest::newRow("negative zero") << QVariant(-0.0) << u"0"_s;
    QTest::newRow("float") << QVariant(2.5f) << u"2.5"_s;
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << u"NaN"_s;
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << u"Infinity"_s;
    QTest::newRow("bool") << QVariant(true) << u"true"_s;
    // A string passes through unchanged; parsing it as a number would drop the trailing zero and
    // give 1.5.
    QTest::newRow("text stays text") << QVariant(u"1.50"_s) << u"1.50"_s;
}

void TestPlaceholders::numbersArePlainDecimal()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(placeholders::valueText(value), text);
}

QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
