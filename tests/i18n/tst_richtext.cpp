/*
 * Checks that LanguageService gives matching rich and plain text for the same key and values. Each
 * row names a language, a key and the values; the test stores the language, builds a service on
 * that store, renders the rich text with QTextDocument and compares what is shown with the plain
 * text.
 */
#include "i18n/LanguageService.h"
#include "storage/KeyValueStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using pelmar::KeyValueStore;
using pelmar::LanguageService;

// What rich() produces must show, once a rich-text renderer has read it,
// exactly the characters of plain(): no entity shown literally, no value read
// as markup, every line break a line break.
class TestRichText : public QObject
{
    Q_OBJECT

private slots:
    void rendersAsThePlainText_data();
    void rendersAsThePlainText();
};

void TestRichText::rendersAsThePlainText_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("values");

    QTest::newRow("markup and entities in a value")
        << u"en_US"_s << u"lessThan"_s << QVariantMap{{u"val"_s, u"<b>5%</b> &amp; \"a/b\" 'c'"_s}};
    QTest::newRow("three lines") << u"en_US"_s << u"dpi_and_reportrate"_s
                                 << QVariantMap{{u"valueLevel"_s, 3}, {u"value"_s, 1600.0}, {u"rate"_s, 1000}};
    QTest::newRow("apostrophe in the table") << u"en_US"_s << u"noAllowDel"_s << QVariantMap();
    QTest::newRow("Chinese quotes") << u"zh_CN"_s << u"sureDelPre"_s << QVariantMap();
    QTest::newRow("Chinese with a count") << u"zh_CN"_s << u"findDevice"_s << QVariantMap{{u"count"_s, 0}};
}

void TestRichText::rendersAsThePlainText()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QVariantMap, values);
    // Locals are destroyed in reverse order, so the service goes before the store it was built on,
    // and the directory is removed last.
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    QVERIFY(store.setItem(u"language"_s, lang));
    LanguageService service(store);

    QTextDocument document;
    document.setHtml(service.rich(key, values));
    QString shown = document.toPlainText();
    // Line breaks must have one form before the comparison, or equal texts could differ.
    shown.replace(QChar::LineSeparator, u'\n');
    QCOMPARE(shown, service.plain(key, values));
}

// QTextDocument relies on fonts, which need a GUI application object.
QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
