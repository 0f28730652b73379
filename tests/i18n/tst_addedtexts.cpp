/*
 * Checks the texts that AddedTexts holds, first as data and then through the service. A key needs
 * a non-blank text in Chinese and in English, must not be given twice, and must not also be in a
 * locale table. The last test then switches a LanguageService between both languages and expects
 * the same strings back from plain().
 */
#include "i18n/AddedTexts.h"
#include "i18n/LanguageService.h"
#include "i18n/LocaleTable.h"
#include "storage/KeyValueStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using pelmar::AddedTexts;
using pelmar::LanguageService;
using pelmar::LocaleTable;

// The texts the program adds beyond the locale tables: complete in both
// languages, never shadowing a locale table's key, and found by the lookup.
class TestAddedTexts : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyHasBothLanguages();
    void noKeyRepeatsALocaleTableKeyOrAnotherFile();
    void lookupFindsAddedTextsInTheCurrentLanguage();
};

void TestAddedTexts::everyKeyHasBothLanguages()
{
    const AddedTexts &texts = AddedTexts::instance();
    QVERIFY2(!texts.keys().isEmpty(), "no added text table was compiled in");
    for (const QString &key : texts.keys()) {
        for (const QString &language : { LanguageService::chinese, LanguageService::english }) {
            const auto text = texts.text(language, key);
            QVERIFY2(text && !text->trimmed().isEmpty(), qPrintable(key + u" has no "_s + language + u" text"_s));
        }
    }
}

void TestAddedTexts::noKeyRepeatsALocaleTableKeyOrAnotherFile()
{
    const AddedTexts &texts = AddedTexts::instance();
    QVERIFY2(texts.repeatedKeys().isEmpty(), qPrintable(texts.repeatedKeys().join(u", "_s)));
    for (const QString &key : texts.keys()) {
        // text() gives an empty optional for a key the table lacks, so this passes only when the
        // key is absent. A key present with an empty text still counts as taken.
        for (const QString &language : { LanguageService::chinese, LanguageService::english })
            QVERIFY2(!LocaleTable::forLanguage(language).text(key), qPrintable(key + u" is a locale table key"_s));
    }
}

void TestAddedTexts::lookupFindsAddedTextsInTheCurrentLanguage()
{
    QTemporaryDir dir;
    pelmar::KeyValueStore store(dir.path());
    LanguageService service(store);
    // One key stands for all of them. The dereferences below need it to have a text in both
    // languages, which everyKeyHasBothLanguages checks.
    const QString key = AddedTexts::instance().keys().value(0);
    service.changeLanguage(LanguageService::english);
    QCOMPARE(service.plain(key), *AddedTexts::instance().text(LanguageService::english, key));
    service.changeLanguage(LanguageService::chinese);
    QCOMPARE(service.plain(key), *AddedTexts::instance().text(LanguageService::chinese, key));
}

QTEST_GUILESS_MAIN(TestAddedTexts)
#include "tst_addedtexts.moc"
