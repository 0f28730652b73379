/*
 * Exercises turning a profile into a JSON export file and importing such a file back into a
 * profile list. The bytes come from a stored or default profile, often with altered members, and
 * go to importProfile, which yields an outcome and a name. The tests compare these with the list
 * held in memory and, where persistence matters, with the JSON read back from storage. init and
 * cleanup give each test row a new store in its own temporary directory, so no row depends on
 * profiles left by another. Slots ending in _data only fill the table for the test of the same
 * name.
 */
#include "BreakStoreTable.h"
#include "device/link/MouseConfig.h"
#include "i18n/LanguageService.h"
#include "session/ProfileStore.h"
#include "session/ProfileTransfer.h"
#include "storage/KeyValueStore.h"

#include "StorageProbe.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;
using Outcome = ProfileTransfer::ImportOutcome;

// Lets Outcome travel in a QVariant, which addColumn and QFETCH rely on. The macro specializes a
// Qt template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(Outcome)

namespace {
// Both the model the store is set up with and the model imports are checked against. An exported
// file must carry exactly this text to get past the device check. Its single space is counted by
// the compactness test.
const QString device = QStringLiteral("USB DONGLE");

// Passes the JSON through Profile first, so the file holds what Profile writes back and not
// necessarily the raw input. Rows that need a damaged file dump their JSON directly instead.
QByteArray exportOf(const Json &profileData, const QString &deviceModel = device)
{
    return ProfileTransfer::exportFile(Profile(profileData), deviceModel);
}
} // namespace

class TestProfileTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportIsCompactWithMembersInOrder();
    void exportedOnboardProfileIsNamedInTheLanguage_data();
    void exportedOnboardProfileIsNamedInTheLanguage();
    void fileNamesStayInsideTheFolder_data();
    void fileNamesStayInsideTheFolder();
    void roundTripKeepsEverythingTheProfileCarries();
    void importOutcomes_data();
    void importOutcomes();
    void importedNameIsMadeFree();
    void importedProfileArrivesInactive();
    void seventhProfileIsRefused();
    void importsOfTwoProcessesBothArrive();
    void importThatCannotBeStoredFails();
    void outcomesHaveTheirMessages_data();
    void outcomesHaveTheirMessages();

private:
    // Declared in order of dependence: the store works on the storage, whose file lies in the
    // directory. Destruction in reverse order therefore suits them even without cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_storage;
    std::unique_ptr<ProfileStore> m_store;
};

void TestProfileTransfer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_storage = std::make_unique<KeyValueStore>(m_dir->path());
    m_store = std::make_unique<ProfileStore>(*m_storage);
    // Leaves a list with one active profile, "onboardConfig", at index 0. The indexes and counts
    // in the tests below build on that.
    m_store->initProfiles(device);
}

void TestProfileTransfer::cleanup()
{
    // Reverse of init(): the store goes before the storage it refers to, and the directory goes
    // last because its destructor deletes the database file.
    m_store.reset();
    m_storage.reset();
    m_dir.reset();
}

void TestProfileTransfer::exportIsCompactWithMembersInOrder()
{
    const QByteArray file = ProfileTransfer::exportFile(m_store->profiles().at(0), device);
    // The prefix checks member order as well as spacing. A plain nlohmann::json would sort the
    // keys and put "active" before "name"; ordered_json keeps them as inserted.
    QVERIFY(file.startsWith(R"({"deviceModel":"USB DONGLE","profileData":{"name":"onboardConfig","active":true,"mouseKeys":[{"index":0,)"));
    QCOMPARE(file.count(' '), 1); // the one inside "USB DONGLE"
    QVERIFY(!file.contains('\n'));
    const Json parsed = Json::parse(file.toStdString());
    QCOMPARE(StorageProbe::text(parsed["profileData"]), StorageProbe::text(m_store->profiles().at(0).toJson()));
}

void TestProfileTransfer::exportedOnboardProfileIsNamedInTheLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("fileName");
    // The expected name includes the extension, while the rows for safeFileName() below have none
    // added.
    QTest::newRow("en_US") << "en_US" << "Onboard configuration.json";
    QTest::newRow("zh_CN") << "zh_CN" << "板载配置.json";
}

void TestProfileTransfer::exportedOnboardProfileIsNamedInTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, fileName);
    LanguageService i18n(*m_storage);
    i18n.changeLanguage(lang);
    QCOMPARE(ProfileTransfer::exportFileName(m_store->profiles().at(0), i18n), fileName);
    // The file itself keeps the stored key.
    const Json parsed = Json::parse(ProfileTransfer::exportFile(m_store->profiles().at(0), device).toStdString());
    QCOMPARE(StorageProbe::text(parsed["profileData"]["name"]), QStringLiteral("onboardConfig"));
}

void TestProfileTransfer::fileNamesStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Work" << "Work";
    // Each forbidden character becomes one underscore and nothing is dropped. The dots may stay,
    // since without a separator they no longer lead to a parent folder.
    QTest::newRow("path up") << "../../etc/passwd" << ".._.._etc_passwd";
    QTest::newRow("windows path") << "C:\\Users\\x" << "C__Users_x";
    QTest::newRow("reserved characters") << "a<b>c:d\"e|f?g*h" << "a_b_c_d_e_f_g_h";
    // Five control characters, five underscores: line feed, tab, NUL and 0x7f count alike, with
    // the last two appended as QChars after the "c".
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc") + QChar(0) + QChar(0x7f) << "a_b_c__";
    // Windows drops trailing dots and spaces from file names, so the whole trailing run is
    // replaced, not just its last character: ".." gives "__" and "Work. " gives "Work__".
    QTest::newRow("dots only") << ".." << "__";
    QTest::newRow("trailing dot and space") << "Work. " << "Work__";
    // An empty name would leave a file called only by its extension, so it gets a placeholder.
    QTest::newRow("empty") << "" << "_";
    // Windows reserves these names in either case and also with an extension after them, hence the
    // prefix for "con" and "LPT1.txt". The match covers the whole part before the dot, so
    // "console" stays as it is.
    QTest::newRow("device name") << "con" << "_con";
    QTest::newRow("device name with dot") << "LPT1.txt" << "_LPT1.txt";
    QTest::newRow("not a device name") << "console" << "console";
    QTest::newRow("chinese") << "板载配置" << "板载配置";
}

void TestProfileTransfer::fileNamesStayInsideTheFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(ProfileTransfer::safeFileName(name), safe);
}

void TestProfileTransfer::roundTripKeepsEverythingTheProfileCarries()
{
    Json data = m_store->profiles().at(0).toJson();
    // A name not yet in the list and an inactive flag, because an import renames duplicates and
    // clears the flag. Either change would break the exact comparisons below.
    data["name"] = "Work";
    data["active"] = false;
    // One additional member each in the profile, its settings and a button, so that a loss at any
    // of the three levels shows up.
    data["colour"] = "#123456";
    data["defaultConfig"]["future_flag"] = 7;
    data["mouseKeys"][2]["label"] = "middle";
    const QByteArray file = exportOf(data);

    const auto result = ProfileTransfer::importProfile(file, device, *m_store);
    QCOMPARE(result.outcome, Outcome::Imported);
    QCOMPARE(result.name, QStringLiteral("Work"));
    QCOMPARE(m_store->count(), 2);
    QCOMPARE(StorageProbe::text(m_store->profiles().at(1).toJson()), StorageProbe::text(data));
    // Reads the stored JSON itself, since the list in memory could be right while the written
    // record had lost members.
    QCOMPARE(StorageProbe::text(StorageProbe::json(*m_storage, m_store->storageKey())[1]), StorageProbe::text(data));

    // And out again, byte for byte.
    QCOMPARE(ProfileTransfer::exportFile(m_store->profiles().at(1), device), file);
}

void TestProfileTransfer::importOutcomes_data()
{
    // Qt Test calls the _data slot before init(), so m_store is null here and the sample has to
    // come from the static default profiles.
    const Json usable = Json::parse(ProfileTransfer::exportFile(ProfileStore::defaultProfiles().at(0), device).toStdString());
    // Each call changes its own copy, so the rows don't affect one another. Dumping the JSON
    // directly keeps values that Profile might not write.
    const auto with = [&](const char *member, const Json &value) {
        Json file = usable;
        file[member] = value;
        return QByteArray::fromStdString(file.dump());
    };
    // A discarded value stands for "remove this member". Null could not serve as the marker
    // because it is a valid JSON value that a row may want to set.
    const auto withProfile = [&](const char *member, const Json &value) {
        Json file = usable;
        if (value.is_discarded())
            file["profileData"].erase(member);
        else
            file["profileData"][member] = value;
        return QByteArray::fromStdString(file.dump());
    };

    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Outcome>("outcome");
    // Only a file of zero bytes counts as nothing read. Two spaces are content that fails to
    // parse, so that row expects Unreadable.
    QTest::newRow("empty file") << QByteArray() << Outcome::NothingRead;
    QTest::newRow("not json") << QByteArray("{deviceModel:") << Outcome::Unreadable;
    QTest::newRow("null") << QByteArray("null") << Outcome::Unreadable;
    QTest::newRow("spaces only") << QByteArray("  ") << Outcome::Unreadable;
    // Valid JSON that lacks the two export members is told apart from text that does not parse. A
    // bare null is the exception and counts as Unreadable.
    QTest::newRow("a number") << QByteArray("5") << Outcome::NotAnExportFile;
    QTest::newRow("a list") << QByteArray("[1]") << Outcome::NotAnExportFile;
    QTest::newRow("unrelated object") << QByteArray(R"({"a":1})") << Outcome::NotAnExportFile;
    // Empty text, 0, false and null count as if the member were absent. A deviceModel of 7 is
    // present but matches no device, so it ends as OtherDevice.
    QTest::newRow("deviceModel empty") << with("deviceModel", "") << Outcome::NotAnExportFile;
    QTest::newRow("deviceModel 0") << with("deviceModel", 0) << Outcome::NotAnExportFile;
    QTest::newRow("profileData false") << with("profileData", false) << Outcome::NotAnExportFile;
    QTest::newRow("profileData null") << with("profileData", nullptr) << Outcome::NotAnExportFile;
    QTest::newRow("other device") << with("deviceModel", "2.4G USB MOUSE") << Outcome::OtherDevice;
    QTest::newRow("deviceModel a number") << with("deviceModel", 7) << Outcome::OtherDevice;
    // A non-empty text passes as a present member, and the import fails only because no profile
    // can be made of it.
    QTest::newRow("profileData a text") << with("profileData", "x") << Outcome::Unreadable;
    QTest::newRow("no name") << withProfile("name", Json(Json::value_t::discarded)) << Outcome::Unreadable;
    QTest::newRow("name a number") << withProfile("name", 3) << Outcome::Unreadable;
    QTest::newRow("no buttons") << withProfile("mouseKeys", Json(Json::value_t::discarded)) << Outcome::Unreadable;
    QTest::newRow("four buttons") << withProfile("mouseKeys", Json::array({usable["profileData"]["mouseKeys"][0],
                                                                            usable["profileData"]["mouseKeys"][1],
                                                                            usable["profileData"]["mouseKeys"][2],
                                                                            usable["profileData"]["mouseKeys"][3]}))
                                  << Outcome::Unreadable;
    QTest::newRow("settings a list") << withProfile("defaultConfig", Json::array()) << Outcome::Unreadable;
    QTest::newRow("extra members") << with("comment", "from the other PC") << Outcome::Imported;

    // Hostile files: the whole file is one value, nested no deeper than a
    // record can be.
    const QByteArray exported = QByteArray::fromStdString(usable.dump());
    // The explicit length of 6 keeps the leading NUL. Without it the literal would end at once and
    // the row would test only the word "garbage".
    QTest::newRow("NUL and garbage after") << exported + QByteArray("\0{\"x\":", 6) + "garbage" << Outcome::Unreadable;
    QTest::newRow("a second value after") << exported + exported << Outcome::Unreadable;
    QTest::newRow("white space after") << exported + " \r\n\t" << Outcome::Imported;
    // The brackets balance, so this is well-formed JSON and depth alone is the reason for refusal.
    QTest::newRow("nested 50000 deep")
        << QByteArray(R"({"deviceModel":"USB DONGLE","profileData":)") + QByteArray(50000, '[') + QByteArray(50000, ']') + "}"
        << Outcome::Unreadable;

    // Values are taken as they are when they fit their place on the wire,
    // and refused when they would reach the mouse wrapped.
    const auto withSetting = [&](const char *field, const Json &value) {
        Json file = usable;
        file["profileData"]["defaultConfig"][field] = value;
        return QByteArray::fromStdString(file.dump());
    };
    const auto withButton = [&](int index, const char *member, const Json &value) {
        Json file = usable;
        if (value.is_discarded())
            file["profileData"]["mouseKeys"][std::size_t(index)].erase(member);
        else
            file["profileData"]["mouseKeys"][std::size_t(index)][member] = value;
        return QByteArray::fromStdString(file.dump());
    };
    // 0 and 65535 are the ends of an unsigned 16-bit value. Wrapped to 16 bits, -1 would become
    // 65535 and 70000 would become 4464, a plausible but wrong setting.
    QTest::newRow("dpi 0 fits") << withSetting("dpi1_value", 0) << Outcome::Imported;
    QTest::newRow("dpi 65535 fits") << withSetting("dpi6_value", 65535) << Outcome::Imported;
    QTest::newRow("dpi -1") << withSetting("dpi1_value", -1) << Outcome::Unreadable;
    QTest::newRow("dpi 70000") << withSetting("dpi3_value", 70000) << Outcome::Unreadable;
    // The check asks whether the value fits, not whether it makes sense: 99 is accepted. The index
    // is sent plus one, so 255 would need 256 and no longer fits a byte.
    QTest::newRow("dpi_index 99 fits") << withSetting("dpi_index", 99) << Outcome::Imported;
    QTest::newRow("dpi_index 255 (sent as 256)") << withSetting("dpi_index", 255) << Outcome::Unreadable;
    QTest::newRow("report_rate -5") << withSetting("report_rate", -5) << Outcome::Unreadable;
    QTest::newRow("report_rate 254 fits") << withSetting("report_rate", 254) << Outcome::Imported;
    QTest::newRow("sleep_light 256") << withSetting("sleep_light", 256) << Outcome::Unreadable;
    // 15 is the largest value that fits four bits; 16 needs a fifth.
    QTest::newRow("wakeup_flag 15 fits") << withSetting("wakeup_flag", 15) << Outcome::Imported;
    QTest::newRow("wakeup_flag 16") << withSetting("wakeup_flag", 16) << Outcome::Unreadable;
    // Even a negative number is accepted here, since the range check covers only what goes to the
    // mouse.
    QTest::newRow("dpi_flag is never sent") << withSetting("dpi_flag", -3) << Outcome::Imported;
    // A missing member of a button that is sent is refused, not filled with a default. The button
    // at index 7 is not sent, so it may lack its code.
    QTest::newRow("button without type") << withButton(1, "type", Json(Json::value_t::discarded)) << Outcome::Unreadable;
    QTest::newRow("button without code3") << withButton(4, "code3", Json(Json::value_t::discarded)) << Outcome::Unreadable;
    QTest::newRow("button code1 256") << withButton(0, "code1", 256) << Outcome::Unreadable;
    QTest::newRow("button type -1") << withButton(2, "type", -1) << Outcome::Unreadable;
    QTest::newRow("unsent button without codes")
        << withButton(7, "code1", Json(Json::value_t::discarded)) << Outcome::Imported;
    QTest::newRow("usable") << QByteArray::fromStdString(usable.dump()) << Outcome::Imported;
}

void TestProfileTransfer::importOutcomes()
{
    QFETCH(QByteArray, file);
    QFETCH(Outcome, outcome);
    // A copy of the whole list, because a refused import must leave the profiles themselves
    // untouched and an equal count would not prove that.
    const QList<Profile> before = m_store->profiles();
    const auto result = ProfileTransfer::importProfile(file, device, *m_store);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(m_store->count(), before.size() + (outcome == Outcome::Imported ? 1 : 0));
    if (outcome != Outcome::Imported)
        QCOMPARE(m_store->profiles(), before);
}

void TestProfileTransfer::importedNameIsMadeFree()
{
    Json data = m_store->profiles().at(0).toJson();
    data["name"] = "Work";
    const QByteArray file = exportOf(data);
    QCOMPARE(ProfileTransfer::importProfile(file, device, *m_store).name, QStringLiteral("Work"));
    QCOMPARE(ProfileTransfer::importProfile(file, device, *m_store).name, QStringLiteral("Work(1)"));
    QCOMPARE(ProfileTransfer::importProfile(file, device, *m_store).name, QStringLiteral("Work(2)"));
    // The list is onboardConfig, Work, Work(1), Work(2), so index 2 is Work(1). The next import
    // takes the lowest free number, not one above the highest, and still goes to the end of the
    // list.
    m_store->delProfile(2); // Work(1) goes; Work and Work(2) stay
    QCOMPARE(ProfileTransfer::importProfile(file, device, *m_store).name, QStringLiteral("Work(1)"));
    QCOMPARE(m_store->profiles().last().name(), QStringLiteral("Work(1)"));
}

void TestProfileTransfer::importedProfileArrivesInactive()
{
    Json data = m_store->profiles().at(0).toJson();
    data["name"] = "Play";
    // The file claims to be active, yet the import must clear the flag, or two profiles would be
    // active at once.
    data["active"] = true;
    QCOMPARE(ProfileTransfer::importProfile(exportOf(data), device, *m_store).outcome, Outcome::Imported);
    QVERIFY(!m_store->profiles().at(1).isActive());
    QVERIFY(m_store->profiles().at(0).isActive());
}

void TestProfileTransfer::seventhProfileIsRefused()
{
    // Starts at 1 because the onboard profile already takes one place: five more, named "1" to
    // "5", fill the list of six.
    for (int i = 1; i < ProfileStore::maxProfiles; ++i)
        m_store->createProfile(QString::number(i), 0);
    QCOMPARE(m_store->count(), 6);
    Json data = m_store->profiles().at(0).toJson();
    data["name"] = "Seventh";
    QCOMPARE(ProfileTransfer::importProfile(exportOf(data), device, *m_store).outcome, Outcome::ListFull);
    // The device check comes first.
    QCOMPARE(ProfileTransfer::importProfile(exportOf(data, QStringLiteral("other")), device, *m_store).outcome,
             Outcome::OtherDevice);
    QCOMPARE(m_store->count(), 6);
}

void TestProfileTransfer::importsOfTwoProcessesBothArrive()
{
    // A second process (its own connection and store) loaded the same list
    // before this one imported.
    KeyValueStore otherStorage(m_dir->path());
    ProfileStore other(otherStorage);
    // Must run before the first import, so that this store holds a list without "Here". If its own
    // import then saved that old list plus "There", "Here" would be lost from storage.
    other.initProfiles(device);

    Json data = m_store->profiles().at(0).toJson();
    data["name"] = "Here";
    QCOMPARE(ProfileTransfer::importProfile(exportOf(data), device, *m_store).outcome, Outcome::Imported);
    data["name"] = "There";
    QCOMPARE(ProfileTransfer::importProfile(exportOf(data), device, other).outcome, Outcome::Imported);

    const QStringList expected{QStringLiteral("onboardConfig"), QStringLiteral("Here"), QStringLiteral("There")};
    QStringList stored;
    for (const Json &profile : StorageProbe::json(*m_storage, m_store->storageKey()))
        stored.append(StorageProbe::text(profile["name"]));
    QCOMPARE(stored, expected);
    // The second process's list is what is stored, and this one sees it
    // with its next change.
    QCOMPARE(other.count(), 3);
    QVERIFY(m_store->activeProfile(0));
    QCOMPARE(m_store->count(), 3);
}

void TestProfileTransfer::importThatCannotBeStoredFails()
{
    // Another program turns the table into a view: every write now fails.
    QVERIFY(pelmar::test::turnStoreTableIntoView(m_storage->filePath()));

    const QList<Profile> before = m_store->profiles();
    // Connected before the import, since a spy records only signals emitted after it was created.
    QSignalSpy failed(m_store.get(), &ProfileStore::saveFailed);
    Json data = before.at(0).toJson();
    data["name"] = "Lost";
    QCOMPARE(ProfileTransfer::importProfile(exportOf(data), device, *m_store).outcome, Outcome::NotSaved);
    QCOMPARE(failed.size(), 1);
    // The list in memory must go back too; otherwise "Lost" would be shown now and be gone at the
    // next start.
    QCOMPARE(m_store->profiles(), before);
}

void TestProfileTransfer::outcomesHaveTheirMessages_data()
{
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // An empty file gives an empty message in every field, unlike the other failures, which have
    // the status "error".
    QTest::newRow("nothing") << Outcome::NothingRead << "" << "" << "";
    // Three failures share the title importFail and differ only in the description, so comparing
    // the title alone would not tell them apart.
    QTest::newRow("unreadable") << Outcome::Unreadable << "error" << "importFail" << "failTypeError";
    QTest::newRow("not an export") << Outcome::NotAnExportFile << "error" << "errorType" << "";
    QTest::newRow("other device") << Outcome::OtherDevice << "error" << "notApplicable" << "";
    QTest::newRow("list full") << Outcome::ListFull << "error" << "importFail" << "maxLimit";
    QTest::newRow("imported") << Outcome::Imported << "success" << "importSuccess" << "";
    QTest::newRow("not saved") << Outcome::NotSaved << "error" << "importFail" << "storageWriteFailed";
}

void TestProfileTransfer::outcomesHaveTheirMessages()
{
    QFETCH(Outcome, outcome);
    QFETCH(QString, status);
    QFETCH(QString, title);
    QFETCH(QString, description);
    const ProfileTransfer::Message message = ProfileTransfer::messageFor(outcome);
    QCOMPARE(message.status, status);
    QCOMPARE(message.titleKey, title);
    QCOMPARE(message.descriptionKey, description);
}

// Runs with a QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProfileTransfer)
#include "tst_profiletransfer.moc"
