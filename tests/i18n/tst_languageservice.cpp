/*
 * Runs LanguageService on a real KeyValueStore in a temporary folder, with a recording function as
 * the tray. A service takes its language from the store when it is built and changes nothing until
 * apply() or changeLanguage() is called; both then write the store, set the document language and
 * tell the tray. Lookups go from the current table to the Chinese one and then to the key itself.
 * The tests that touch the store build their own Fixture, so no stored language passes from one
 * test or row to the next.
 */
#include "i18n/LanguageService.h"
#include "storage/KeyValueStore.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using pelmar::KeyValueStore;
using pelmar::LanguageService;

namespace {

// A store in a folder of its own, and the host's tray command as a recorder.
struct Fixture
{
    // Must stay above store: the store's initializer reads dir.path(), and members are destroyed
    // in reverse order, so the store is gone before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store = std::make_unique<KeyValueStore>(dir.path());
    // The codes handed to the tray command, in call order, refused calls included.
    QStringList trayCalls;
    // Read when the command is called, not when it is set, so a test may change it after
    // makeService().
    bool trayAnswer = true;

    // The command captures this fixture by pointer, so the service must not call it once the
    // fixture is gone. The tests declare the Fixture before the service, which destroys the
    // service first.
    std::unique_ptr<LanguageService> makeService()
    {
        auto service = std::make_unique<LanguageService>(*store);
        service->setTrayLanguageCommand([this](const QString &lang) {
            trayCalls << lang;
            return trayAnswer;
        });
        return service;
    }
    // An empty optional means that there is no entry, which is not the same as an entry holding an
    // empty string. The start tests have a row for each.
    std::optional<QString> storedLanguage() const { return store->getItem(u"language"_s); }
};

// Anchored at the start and open at the end, so it matches both warnings listed in
// trayFailureOnlyWarns_data().
const QRegularExpression anyTrayWarning(u"^Failed to update tray language"_s);

} // namespace

class TestLanguageService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added. The two names must therefore stay in step.
    void normalizeLanguage_data();
    void normalizeLanguage();
    void documentLanguageFor_data();
    void documentLanguageFor();

    void startsInStoredLanguageWithoutSideEffects_data();
    void startsInStoredLanguageWithoutSideEffects();
    void applyStoresSetsDocumentLanguageAndTellsTray_data();
    void applyStoresSetsDocumentLanguageAndTellsTray();
    void firstStartWithEmptyStorage();
    void applyCanRepeat();
    void trayFailureOnlyWarns_data();
    void trayFailureOnlyWarns();

    void changeLanguage_data();
    void changeLanguage();
    void newServiceOnSameStoreStartsInStoredLanguage();

    void lookup_data();
    void lookup();
    void richAndPlainShowTheIntendedCharacters_data();
    void richAndPlainShowTheIntendedCharacters();
    void onboardProfileNamesCoverBothTables();
    void reachableFromQml();
};

// Just the four exact spellings zh, en, zh_CN and en_US are recognised in these rows. Nothing is
// trimmed, case-folded or matched by its first part, so " en", "EN_US" and "en_GB" all end in
// zh_CN.
void TestLanguageService::normalizeLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("zh") << u"zh"_s << u"zh_CN"_s;
    QTest::newRow("en") << u"en"_s << u"en_US"_s;
    QTest::newRow("zh_CN") << u"zh_CN"_s << u"zh_CN"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"en_US"_s;
    QTest::newRow("empty") << u""_s << u"zh_CN"_s;
    QTest::newRow("null") << QString() << u"zh_CN"_s;
    QTest::newRow("unreachable table") << u"de_DE"_s << u"zh_CN"_s;
    QTest::newRow("upper case") << u"EN_US"_s << u"zh_CN"_s;
    QTest::newRow("hyphen") << u"en-US"_s << u"zh_CN"_s;
    QTest::newRow("padded") << u" en"_s << u"zh_CN"_s;
    QTest::newRow("other English") << u"en_GB"_s << u"zh_CN"_s;
}

void TestLanguageService::normalizeLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, normalized);
    QCOMPARE(LanguageService::normalizeLanguage(code), normalized);
}

// The fallback here is the opposite of normalizeLanguage(): de_DE gives en, not zh. A code has to
// be normalized before it comes here, or an unsupported language would show Chinese texts under an
// English document language.
void TestLanguageService::documentLanguageFor_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("documentLanguage");
    QTest::newRow("zh_CN") << u"zh_CN"_s << u"zh"_s;
    QTest::newRow("zh") << u"zh"_s << u"zh"_s;
    QTest::newRow("en_US") << u"en_US"_s << u"en"_s;
    QTest::newRow("other") << u"de_DE"_s << u"en"_s;
}

void TestLanguageService::documentLanguageFor()
{
    QFETCH(QString, code);
    QFETCH(QString, documentLanguage);
    QCOMPARE(LanguageService::documentLanguageFor(code), documentLanguage);
}

// The stored column is an optional so that a row can tell a missing entry from an empty one. Both
// start in zh_CN, but the entry must be left as it was found.
void TestLanguageService::startsInStoredLanguageWithoutSideEffects_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("lang");
    QTest::newRow("nothing stored") << std::optional<QString>() << u"zh_CN"_s;
    QTest::newRow("zh_CN") << std::optional(u"zh_CN"_s) << u"zh_CN"_s;
    QTest::newRow("en_US") << std::optional(u"en_US"_s) << u"en_US"_s;
    QTest::newRow("en") << std::optional(u"en"_s) << u"en_US"_s;
    QTest::newRow("zh") << std::optional(u"zh"_s) << u"zh_CN"_s;
    QTest::newRow("de_DE") << std::optional(u"de_DE"_s) << u"zh_CN"_s;
    QTest::newRow("empty") << std::optional(u""_s) << u"zh_CN"_s;
}

void TestLanguageService::startsInStoredLanguageWithoutSideEffects()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, lang);
    Fixture f;
    // The entry has to be written before makeService(), because the service picks its language up
    // when it is built.
    if (stored)
        QVERIFY(f.store->setItem(u"language"_s, *stored));

    auto service = f.makeService();
    QCOMPARE(service->lang(), lang);
    // Nothing is applied until a screen is shown.
    QCOMPARE(f.storedLanguage(), stored);
    // A null QString compares equal to an empty one, so this asks only that no document language
    // has been set yet.
    QCOMPARE(service->documentLanguage(), QString());
    QVERIFY(f.trayCalls.isEmpty());
}

// What is written back is the normalized code, not the one found: a stored en is replaced by
// en_US, and de_DE by zh_CN with the document language zh.
void TestLanguageService::applyStoresSetsDocumentLanguageAndTellsTray_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("documentLanguage");
    QTest::newRow("nothing stored") << std::optional<QString>() << u"zh_CN"_s << u"zh"_s;
    QTest::newRow("en_US") << std::optional(u"en_US"_s) << u"en_US"_s << u"en"_s;
    QTest::newRow("en becomes en_US") << std::optional(u"en"_s) << u"en_US"_s << u"en"_s;
    QTest::newRow("de_DE is overwritten") << std::optional(u"de_DE"_s) << u"zh_CN"_s << u"zh"_s;
}

void TestLanguageService::applyStoresSetsDocumentLanguageAndTellsTray()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, lang);
    QFETCH(QString, documentLanguage);
    Fixture f;
    if (stored)
        QVERIFY(f.store->setItem(u"language"_s, *stored));
    auto service = f.makeService();
    // The spies are attached after the service is built and before apply(), so they count only
    // what apply() emits.
    QSignalSpy documentLanguageChanged(service.get(), &LanguageService::documentLanguageChanged);
    QSignalSpy languageChanged(service.get(), &LanguageService::languageChanged);

    service->apply();

    QCOMPARE(service->lang(), lang);
    QCOMPARE(f.storedLanguage(), std::optional(lang));
    QCOMPARE(service->documentLanguage(), documentLanguage);
    // One signal, for the step from no document language to zh or en.
    QCOMPARE(documentLanguageChanged.size(), 1);
    QCOMPARE(f.trayCalls, QStringList{lang});
    QCOMPARE(languageChanged.size(), 0); // the language itself did not change
}

// With no entry the service starts in zh_CN, and apply() stores that default, so the next start
// finds a language instead of falling back again.
void TestLanguageService::firstStartWithEmptyStorage()
{
    Fixture f;
    auto service = f.makeService();
    service->apply();
    QCOMPARE(service->t(u"addDevice"_s), u"添加新设备"_s);
    QCOMPARE(service->documentLanguage(), u"zh"_s);
    QCOMPARE(f.storedLanguage(), std::optional(u"zh_CN"_s));
    QCOMPARE(f.trayCalls, QStringList{u"zh_CN"_s});
}

// Repeating apply() repeats the tray call, three times here, but not the signals. The document
// language changes only on the first call, from empty to en, and the texts are the same ones the
// service had since it was built.
void TestLanguageService::applyCanRepeat()
{
    Fixture f;
    QVERIFY(f.store->setItem(u"language"_s, u"en_US"_s));
    auto service = f.makeService();
    QSignalSpy documentLanguageChanged(service.get(), &LanguageService::documentLanguageChanged);
    QSignalSpy textsChanged(service.get(), &LanguageService::textsChanged);

    // The host and each screen apply the language when shown.
    service->apply();
    service->apply();
    service->apply();

    QCOMPARE(f.trayCalls, QStringList(3, u"en_US"_s));
    QCOMPARE(f.storedLanguage(), std::optional(u"en_US"_s));
    QCOMPARE(service->documentLanguage(), u"en"_s);
    QCOMPARE(documentLanguageChanged.size(), 1);
    QCOMPARE(textsChanged.size(), 0);
}

// In the row without a command the answer column has no effect, as there is nothing to ask. An
// empty warning marks the row in which no tray warning may appear.
void TestLanguageService::trayFailureOnlyWarns_data()
{
    QTest::addColumn<bool>("hasCommand");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("warning");
    QTest::newRow("host refuses") << true << false << u"Failed to update tray language: null"_s;
    QTest::newRow("no host") << false << false
                             << u"Failed to update tray language: the host offers no update_tray_language command"_s;
    QTest::newRow("host succeeds") << true << true << QString();
}

void TestLanguageService::trayFailureOnlyWarns()
{
    QFETCH(bool, hasCommand);
    QFETCH(bool, answer);
    QFETCH(QString, warning);
    Fixture f;
    f.trayAnswer = answer;
    // The directly built service never gets setTrayLanguageCommand(), which is how the row without
    // a host is made.
    auto service = hasCommand ? f.makeService() : std::make_unique<LanguageService>(*f.store);

    // Both calls must come before changeLanguage(), which prints the warning. failOnWarning()
    // turns a matching warning into a failure; ignoreMessage() expects exactly this text and fails
    // the test if it never comes.
    if (warning.isEmpty())
        QTest::failOnWarning(anyTrayWarning);
    else
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    service->changeLanguage(u"en_US"_s);

    // The language changes whatever the tray answers.
    QCOMPARE(service->lang(), u"en_US"_s);
    QCOMPARE(service->t(u"addDevice"_s), u"Add new device"_s);
    QCOMPARE(f.storedLanguage(), std::optional(u"en_US"_s));
    QCOMPARE(service->documentLanguage(), u"en"_s);
    // The recorder notes the code before it answers, so a refused call is listed too. Without a
    // command the list stays empty.
    QCOMPARE(f.trayCalls, hasCommand ? QStringList{u"en_US"_s} : QStringList{});
}

// The changed column compares the start with the normalized code, not with the code as given. From
// en_US, de_DE becomes zh_CN and counts as a change; from zh_CN, fr_FR also becomes zh_CN and does
// not.
void TestLanguageService::changeLanguage_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("documentLanguage");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("addDevice");

    QTest::newRow("to English") << u"zh_CN"_s << u"en_US"_s << u"en_US"_s << u"en"_s << true
                                << u"Add new device"_s;
    QTest::newRow("to Chinese") << u"en_US"_s << u"zh_CN"_s << u"zh_CN"_s << u"zh"_s << true
                                << u"添加新设备"_s;
    QTest::newRow("same language") << u"en_US"_s << u"en_US"_s << u"en_US"_s << u"en"_s << false
                                   << u"Add new device"_s;
    QTest::newRow("short code") << u"zh_CN"_s << u"en"_s << u"en_US"_s << u"en"_s << true
                                << u"Add new device"_s;
    // An unsupported code ends in Chinese everywhere: texts, storage,
    // document language and tray agree.
    QTest::newRow("unsupported from English") << u"en_US"_s << u"de_DE"_s << u"zh_CN"_s << u"zh"_s
                                              << true << u"添加新设备"_s;
    QTest::newRow("unsupported from Chinese") << u"zh_CN"_s << u"fr_FR"_s << u"zh_CN"_s << u"zh"_s
                                              << false << u"添加新设备"_s;
}

void TestLanguageService::changeLanguage()
{
    QFETCH(QString, start);
    QFETCH(QString, code);
    QFETCH(QString, lang);
    QFETCH(QString, documentLanguage);
    QFETCH(bool, changed);
    QFETCH(QString, addDevice);
    Fixture f;
    QVERIFY(f.store->setItem(u"language"_s, start));
    auto service = f.makeService();
    service->apply();
    // The apply() above has already told the tray once. Without clearing, the list would hold two
    // codes and the check for a single call would fail. The revision and the spies are taken after
    // it for the same reason.
    f.trayCalls.clear();
    const int revision = service->revision();
    QSignalSpy languageChanged(service.get(), &LanguageService::languageChanged);
    QSignalSpy textsChanged(service.get(), &LanguageService::textsChanged);

    service->changeLanguage(code);

    QCOMPARE(service->lang(), lang);
    QCOMPARE(service->t(u"addDevice"_s), addDevice);
    QCOMPARE(f.storedLanguage(), std::optional(lang));
    QCOMPARE(service->documentLanguage(), documentLanguage);
    // The tray is told even when the language stays the same, unlike the two signals checked next.
    QCOMPARE(f.trayCalls, QStringList{lang});
    QCOMPARE(languageChanged.size(), changed ? 1 : 0);
    QCOMPARE(textsChanged.size(), changed ? 1 : 0);
    // The revision moves exactly when textsChanged is emitted, and keeps its value in the rows
    // without a change.
    QCOMPARE(service->revision() != revision, changed);
}

void TestLanguageService::newServiceOnSameStoreStartsInStoredLanguage()
{
    Fixture f;
    // This service is a temporary that ends with the statement, so only the store can carry the
    // language on.
    f.makeService()->changeLanguage(u"en_US"_s);

    // The next page (or the next run) reads the stored language again.
    KeyValueStore reopened(f.dir.path());
    // The reopened store is a second object on the same folder while the first one still exists.
    // The language must therefore have reached the folder by now and not just the memory of the
    // first store.
    LanguageService next(reopened);
    QCOMPARE(next.lang(), u"en_US"_s);
    QCOMPARE(next.t(u"onboardConfig"_s), u"Onboard configuration"_s);

    // The first store object must give the same answer as the reopened one.
    QCOMPARE(f.makeService()->lang(), u"en_US"_s);
}

// The rows walk through the lookup order and then the filling of markers. Expected texts are those
// of t(), which escapes the values put in but leaves the table's own text as it is.
void TestLanguageService::lookup_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("text");

    QTest::newRow("English text") << u"en_US"_s << u"addDevice"_s << QVariantMap() << u"Add new device"_s;
    QTest::newRow("Chinese text") << u"zh_CN"_s << u"addDevice"_s << QVariantMap() << u"添加新设备"_s;
    QTest::newRow("tables differ") << u"zh_CN"_s << u"dpiSetting"_s << QVariantMap() << u"DPI设置"_s;
    QTest::newRow("numeric key") << u"en_US"_s << u"102"_s << QVariantMap() << u"Left Button"_s;
    QTest::newRow("key with dot") << u"en_US"_s << u"2.4GConnect"_s << QVariantMap() << u"2.4G"_s;
    QTest::newRow("keys are case-sensitive") << u"en_US"_s << u"2.4gconnect"_s << QVariantMap()
                                             << u"2.4gconnect"_s;
    // The next three keys exist only in the Chinese table, so English shows the Chinese text
    // rather than the key.
    QTest::newRow("English falls back to Chinese: 111_dpiadd")
        << u"en_US"_s << u"111_dpiadd"_s << QVariantMap() << u"DPI +"_s;
    QTest::newRow("English falls back to Chinese: 111_dpisubtract")
        << u"en_US"_s << u"111_dpisubtract"_s << QVariantMap() << u"DPI -"_s;
    QTest::newRow("English falls back to Chinese: light") << u"en_US"_s << u"light"_s << QVariantMap()
                                                          << u"灯光"_s;
    // The fallback goes one way: loading exists only in English, and in Chinese the key itself
    // comes back instead of the English text.
    QTest::newRow("Chinese has no loading") << u"zh_CN"_s << u"loading"_s << QVariantMap() << u"loading"_s;
    QTest::newRow("English loading") << u"en_US"_s << u"loading"_s << QVariantMap() << u"Loading..."_s;
    // An empty text counts as found. Were it treated as missing, the Chinese text of the next row
    // would show in English.
    QTest::newRow("empty English text is kept") << u"en_US"_s << u"moveLight"_s << QVariantMap() << u""_s;
    QTest::newRow("Chinese moveLight") << u"zh_CN"_s << u"moveLight"_s << QVariantMap() << u"灯光开启方式"_s;
    QTest::newRow("unknown key") << u"en_US"_s << u"noSuchKey"_s << QVariantMap() << u"noSuchKey"_s;
    QTest::newRow("empty key") << u"zh_CN"_s << u""_s << QVariantMap() << u""_s;
    // The value is a number and is turned into text when it replaces the marker.
    QTest::newRow("findDevice, Chinese") << u"zh_CN"_s << u"findDevice"_s << QVariantMap{{u"count"_s, 3}}
                                         << u"当前发现 3 个设备"_s;
    QTest::newRow("findDevice, one device has no singular")
        << u"en_US"_s << u"findDevice"_s << QVariantMap{{u"count"_s, 1}} << u"Found 1 devices"_s;
    // A marker without a value stays in the text, braces and all, instead of being replaced by
    // nothing.
    QTest::newRow("lessThan without value") << u"en_US"_s << u"lessThan"_s << QVariantMap()
                                            << u"Less than {{val}}"_s;
    QTest::newRow("lessThan with value") << u"en_US"_s << u"lessThan"_s << QVariantMap{{u"val"_s, u"5%"_s}}
                                         << u"Less than 5%"_s;
    // The blank lines come from two breaks in a row: the values 3 and 1600 each end in one, and
    // the table text has its own after each of these markers.
    QTest::newRow("level toast")
        << u"en_US"_s << u"dpi_and_reportrate"_s
        << QVariantMap{{u"valueLevel"_s, u"3\n"_s}, {u"value"_s, u"1600\n"_s}, {u"rate"_s, 1000}}
        << u"DPI level:3\n\nDPI value:1600\n\nRate of return:1000"_s;
    // The slash is escaped as well as the angle brackets, so <5/100> comes out as
    // &lt;5&#x2F;100&gt;. rich() leaves a slash alone.
    QTest::newRow("values are escaped") << u"en_US"_s << u"lessThan"_s
                                        << QVariantMap{{u"val"_s, u"<5/100>"_s}}
                                        << u"Less than &lt;5&#x2F;100&gt;"_s;
    QTest::newRow("values of a key without markers are ignored")
        << u"en_US"_s << u"charging"_s << QVariantMap{{u"count"_s, 1}} << u"Charging"_s;
    QTest::newRow("onboard profile, English") << u"en_US"_s << u"onboardConfig"_s << QVariantMap()
                                              << u"Onboard configuration"_s;
}

void TestLanguageService::lookup()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QVariantMap, values);
    QFETCH(QString, text);
    Fixture f;
    QVERIFY(f.store->setItem(u"language"_s, lang));
    auto service = f.makeService();
    QCOMPARE(service->t(key, values), text);
}

// plain() puts values in unchanged, for places that show text as it is. rich() escapes the angle
// brackets and the ampersand of a value but not its quotes or slashes, and turns line breaks into
// <br/>, for places that read markup.
void TestLanguageService::richAndPlainShowTheIntendedCharacters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("rich");

    QTest::newRow("markup in a value")
        << u"lessThan"_s << QVariantMap{{u"val"_s, u"<b>5%</b> & 'x'"_s}}
        << u"Less than <b>5%</b> & 'x'"_s << u"Less than &lt;b&gt;5%&lt;/b&gt; &amp; 'x'"_s;
    // The line breaks here belong to the table text, not to the values, so rich() has to convert
    // them there too.
    QTest::newRow("line breaks")
        << u"dpi_and_reportrate"_s
        << QVariantMap{{u"valueLevel"_s, 2}, {u"value"_s, 1200}, {u"rate"_s, u"未知(4)"_s}}
        << u"DPI level:2\nDPI value:1200\nRate of return:未知(4)"_s
        << u"DPI level:2<br/>DPI value:1200<br/>Rate of return:未知(4)"_s;
    QTest::newRow("quote in a table text")
        << u"noAllowDel"_s << QVariantMap() << u"Can't delete in-use configuration schemes"_s
        << u"Can't delete in-use configuration schemes"_s;
    QTest::newRow("marker without value") << u"lessThan"_s << QVariantMap() << u"Less than {{val}}"_s
                                          << u"Less than {{val}}"_s;
}

void TestLanguageService::richAndPlainShowTheIntendedCharacters()
{
    QFETCH(QString, key);
    QFETCH(QVariantMap, values);
    QFETCH(QString, plain);
    QFETCH(QString, rich);
    Fixture f;
    // The expected texts of all rows are English, and an empty store would start the service in
    // Chinese.
    QVERIFY(f.store->setItem(u"language"_s, u"en_US"_s));
    auto service = f.makeService();
    QCOMPARE(service->plain(key, values), plain);
    QCOMPARE(service->rich(key, values), rich);
}

// Both texts that onboardConfig can have in the service must be in the list. The store is empty,
// so the first lookup is Chinese and the second, after the change, English.
void TestLanguageService::onboardProfileNamesCoverBothTables()
{
    const QStringList names = LanguageService::onboardProfileNames();
    QCOMPARE(names.size(), 9);
    Fixture f;
    auto service = f.makeService();
    QVERIFY(names.contains(service->t(u"onboardConfig"_s)));
    service->changeLanguage(u"en_US"_s);
    QVERIFY(names.contains(service->t(u"onboardConfig"_s)));
    // The stored key itself is not one of the texts.
    QVERIFY(!names.contains(u"onboardConfig"_s));
}

// Goes by name at run time, as QML does. Renaming a property or making a method no longer
// invokable would still compile, and would show only here or in the running interface.
void TestLanguageService::reachableFromQml()
{
    Fixture f;
    auto service = f.makeService();
    const QMetaObject *meta = service->metaObject();
    for (const char *name : {"lang", "documentLanguage", "revision"}) {
        // For an unknown name the index is -1 and the property comes back invalid, so isValid()
        // catches it. The notify signal is what lets a QML binding refresh itself.
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QVERIFY2(property.isValid() && property.hasNotifySignal(), name);
    }

    QString text;
    const QVariantMap values{{u"count"_s, 2}};
    // invokeMethod() returns false when no invokable method has this name and these argument
    // types, so the call itself is part of the check.
    QVERIFY(QMetaObject::invokeMethod(service.get(), "t", Q_RETURN_ARG(QString, text),
                                      Q_ARG(QString, u"findDevice"_s), Q_ARG(QVariantMap, values)));
    QCOMPARE(text, u"当前发现 2 个设备"_s);
    QVERIFY(QMetaObject::invokeMethod(service.get(), "changeLanguage", Q_ARG(QString, u"en_US"_s)));
    QCOMPARE(service->property("lang").toString(), u"en_US"_s);
}

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestLanguageService)
#include "tst_languageservice.moc"
