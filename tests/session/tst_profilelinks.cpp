// Profiles linked to applications: the extra member in storage and in export
// files, and the link and unlink rules.
#include "session/ProfileLinks.h"
#include "session/ProfileStore.h"
#include "session/ProfileTransfer.h"
#include "storage/KeyValueStore.h"

#include "StorageProbe.h"

#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;

namespace {

const QString device = QStringLiteral("USB DONGLE");

// The onboard profile as stored by a version that knew no links, with a
// member of another version between the standard ones.
Json olderRecord(const QString &name)
{
    Json record = ProfileStore::defaultProfiles().at(0).toJson();
    record["name"] = name.toStdString();
    record["active"] = false;
    Json reordered = Json::object();
    for (auto it = record.begin(); it != record.end(); ++it) {
        reordered[it.key()] = it.value();
        if (it.key() == "active")
            reordered["color"] = "red";
    }
    return reordered;
}

QStringList memberNames(const Json &record)
{
    QStringList names;
    for (auto it = record.begin(); it != record.end(); ++it)
        names.append(QString::fromStdString(it.key()));
    return names;
}

AppLinks linksOf(const QList<Profile> &profiles, int index)
{
    return profiles.at(index).appLinks();
}

} // namespace

Q_DECLARE_METATYPE(AppLink)
Q_DECLARE_METATYPE(AppLinks)

class TestProfileLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedAsAnAppendedMemberKeepingTheRest();
    void olderListsLoadWithoutLinks();
    void removingTheLastLinkRemovesTheMember();
    void unreadableLinkRecordsAreSkipped();
    void exportAndImportCarryTheLinks();
    void olderExportFilesStillImport();
    void linkRules_data();
    void linkRules();
    void unlinkRules_data();
    void unlinkRules();
    void argumentsNameExecutables_data();
    void argumentsNameExecutables();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_storage;
};

void TestProfileLinks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_storage = std::make_unique<KeyValueStore>(m_dir->path());
}

void TestProfileLinks::storedAsAnAppendedMemberKeepingTheRest()
{
    Json list = Json::array({ProfileStore::defaultProfiles().at(0).toJson(), olderRecord(QStringLiteral("Game"))});
    QVERIFY(m_storage->setItem(ProfileStore::storageKeyPrefix + device, QString::fromStdString(list.dump())));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QVERIFY(store.setProfiles([](const QList<Profile> &profiles) {
        return profile_links::linked(profiles, 1, {QStringLiteral("game-bin"), QStringLiteral("GameWindow")});
    }));

    const Json stored = StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device);
    QCOMPARE(memberNames(stored.at(1)), (QStringList{QStringLiteral("name"), QStringLiteral("active"),
                                                     QStringLiteral("color"), QStringLiteral("mouseKeys"),
                                                     QStringLiteral("defaultConfig"), QStringLiteral("appLinks")}));
    QCOMPARE(StorageProbe::text(stored.at(1).at("appLinks")),
             QStringLiteral(R"([{"executable":"game-bin","windowClass":"GameWindow"}])"));
    QCOMPARE(StorageProbe::text(stored.at(1).at("color")), QStringLiteral("red"));
    // The profile without links is stored as before.
    QVERIFY(!stored.at(0).contains("appLinks"));

    // Read back by a new store.
    ProfileStore again(*m_storage);
    again.initProfiles(device);
    QCOMPARE(linksOf(again.profiles(), 1), (AppLinks{{QStringLiteral("game-bin"), QStringLiteral("GameWindow")}}));
    QVERIFY(linksOf(again.profiles(), 0).isEmpty());
}

void TestProfileLinks::olderListsLoadWithoutLinks()
{
    const Json list = Json::array({olderRecord(QStringLiteral("A")), olderRecord(QStringLiteral("B"))});
    QVERIFY(m_storage->setItem(ProfileStore::storageKeyPrefix + device, QString::fromStdString(list.dump())));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QCOMPARE(store.count(), 2);
    QVERIFY(linksOf(store.profiles(), 0).isEmpty());
    QVERIFY(linksOf(store.profiles(), 1).isEmpty());
    // Loading changed nothing in the stored text.
    QCOMPARE(StorageProbe::text(StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device)),
             StorageProbe::text(list));
}

void TestProfileLinks::removingTheLastLinkRemovesTheMember()
{
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QVERIFY(store.setProfiles(
        [](const QList<Profile> &profiles) { return profile_links::linked(profiles, 0, {QStringLiteral("game"), {}}); }));
    QVERIFY(StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device).at(0).contains("appLinks"));
    QVERIFY(store.setProfiles([](const QList<Profile> &profiles) {
        return profile_links::unlinked(profiles, 0, QStringLiteral("game"));
    }));
    QCOMPARE(StorageProbe::text(StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device).at(0)),
             StorageProbe::text(ProfileStore::defaultProfiles().at(0).toJson()));
}

void TestProfileLinks::unreadableLinkRecordsAreSkipped()
{
    Json record = olderRecord(QStringLiteral("A"));
    record["appLinks"] = Json::array({42, Json::object(), {{"executable", 7}}, {{"windowClass", "Krita"}},
                                      {{"executable", "game"}, {"future", true}}});
    QCOMPARE(Profile(record).appLinks(),
             (AppLinks{{{}, QStringLiteral("Krita")}, {QStringLiteral("game"), {}}}));
    record["appLinks"] = "not a list";
    QVERIFY(Profile(record).appLinks().isEmpty());
}

void TestProfileLinks::exportAndImportCarryTheLinks()
{
    Profile linked(olderRecord(QStringLiteral("Game")));
    linked.setAppLinks({{QStringLiteral("game-bin"), QStringLiteral("GameWindow")}, {{}, QStringLiteral("Krita")}});
    const QByteArray file = ProfileTransfer::exportFile(linked, device);
    QVERIFY(file.contains(R"("appLinks":[{"executable":"game-bin","windowClass":"GameWindow"})"));

    ProfileStore store(*m_storage);
    store.initProfiles(device);
    const auto result = ProfileTransfer::importProfile(file, device, store);
    QCOMPARE(result.outcome, ProfileTransfer::ImportOutcome::Imported);
    QCOMPARE(linksOf(store.profiles(), 1), linked.appLinks());
}

void TestProfileLinks::olderExportFilesStillImport()
{
    const QByteArray file = ProfileTransfer::exportFile(Profile(olderRecord(QStringLiteral("Old"))), device);
    QVERIFY(!file.contains("appLinks"));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QCOMPARE(ProfileTransfer::importProfile(file, device, store).outcome, ProfileTransfer::ImportOutcome::Imported);
    QCOMPARE(store.count(), 2);
    QVERIFY(linksOf(store.profiles(), 1).isEmpty());
}

void TestProfileLinks::linkRules_data()
{
    const AppLink game{QStringLiteral("game-bin"), {}};
    const AppLink gameWithClass{QStringLiteral("game-bin"), QStringLiteral("GameWindow")};
    const AppLink krita{{}, QStringLiteral("Krita")};
    const AppLink kritaLower{{}, QStringLiteral("krita")};
    QTest::addColumn<AppLinks>("before0");
    QTest::addColumn<AppLinks>("before1");
    QTest::addColumn<int>("index");
    QTest::addColumn<AppLink>("link");
    QTest::addColumn<AppLinks>("after0");
    QTest::addColumn<AppLinks>("after1");

    QTest::newRow("first link") << AppLinks{} << AppLinks{} << 1 << game << AppLinks{} << AppLinks{game};
    QTest::newRow("second application") << AppLinks{} << AppLinks{game} << 1 << krita << AppLinks{}
                                        << AppLinks{game, krita};
    QTest::newRow("the same executable again replaces it") << AppLinks{} << AppLinks{game} << 1 << gameWithClass
                                                           << AppLinks{} << AppLinks{gameWithClass};
    QTest::newRow("moves from another profile") << AppLinks{game, krita} << AppLinks{} << 1 << game << AppLinks{krita}
                                                << AppLinks{game};
    QTest::newRow("window classes compare without case") << AppLinks{krita} << AppLinks{} << 1 << kritaLower
                                                         << AppLinks{} << AppLinks{kritaLower};
    QTest::newRow("position out of range") << AppLinks{game} << AppLinks{} << 2 << krita << AppLinks{game}
                                           << AppLinks{};
    QTest::newRow("empty link") << AppLinks{} << AppLinks{} << 0 << AppLink{} << AppLinks{} << AppLinks{};
}

void TestProfileLinks::linkRules()
{
    QFETCH(AppLinks, before0);
    QFETCH(AppLinks, before1);
    QFETCH(int, index);
    QFETCH(AppLink, link);
    QFETCH(AppLinks, after0);
    QFETCH(AppLinks, after1);
    QList<Profile> profiles{Profile(olderRecord(QStringLiteral("A"))), Profile(olderRecord(QStringLiteral("B")))};
    profiles[0].setAppLinks(before0);
    profiles[1].setAppLinks(before1);
    const QList<Profile> result = profile_links::linked(profiles, index, link);
    QCOMPARE(linksOf(result, 0), after0);
    QCOMPARE(linksOf(result, 1), after1);
}

void TestProfileLinks::unlinkRules_data()
{
    const AppLink game{QStringLiteral("game-bin"), QStringLiteral("GameWindow")};
    const AppLink krita{{}, QStringLiteral("Krita")};
    QTest::addColumn<AppLinks>("before");
    QTest::addColumn<QString>("application");
    QTest::addColumn<AppLinks>("after");
    QTest::newRow("by executable") << AppLinks{game, krita} << "game-bin" << AppLinks{krita};
    QTest::newRow("by window class, any case") << AppLinks{game, krita} << "KRITA" << AppLinks{game};
    QTest::newRow("by the class of an executable's link") << AppLinks{game, krita} << "GameWindow" << AppLinks{krita};
    QTest::newRow("executables compare with case") << AppLinks{game} << "Game-Bin" << AppLinks{game};
    QTest::newRow("not linked") << AppLinks{game} << "editor" << AppLinks{game};
}

void TestProfileLinks::unlinkRules()
{
    QFETCH(AppLinks, before);
    QFETCH(QString, application);
    QFETCH(AppLinks, after);
    QList<Profile> profiles{Profile(olderRecord(QStringLiteral("A")))};
    profiles[0].setAppLinks(before);
    QCOMPARE(linksOf(profile_links::unlinked(profiles, 0, application), 0), after);
}

void TestProfileLinks::argumentsNameExecutables_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("executable");
    QTest::newRow("file name") << "game-bin" << "game-bin";
    QTest::newRow("path") << "/opt/games/bin/game-bin" << "game-bin";
    QTest::newRow("surrounding spaces") << "  game-bin " << "game-bin";
    QTest::newRow("folder") << "/opt/games/" << "";
}

void TestProfileLinks::argumentsNameExecutables()
{
    QFETCH(QString, argument);
    QFETCH(QString, executable);
    const AppLink link = profile_links::fromArgument(argument);
    QCOMPARE(link.executable, executable);
    QVERIFY(link.windowClass.isEmpty());
}

QTEST_GUILESS_MAIN(TestProfileLinks)
#include "tst_profilelinks.moc"
