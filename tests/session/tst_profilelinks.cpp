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

// Forms the storage key together with ProfileStore::storageKeyPrefix. Tests that write an entry
// directly must pass the same name to initProfiles, or the store would look under another key.
const QString device = QStringLiteral("USB DONGLE");

// The onboard profile as stored by a version that knew no links, with a
// member of another version between the standard ones.
Json olderRecord(const QString &name)
{
    // Starts from a copy of the onboard record, so every member a profile normally has is there.
    // The active flag is cleared because the record mostly stands after the onboard profile, which
    // is the active one.
    Json record = ProfileStore::defaultProfiles().at(0).toJson();
    record["name"] = name.toStdString();
    record["active"] = false;
    // An ordered object appends new keys at its end, so "color" can only get into the middle by
    // copying the members one by one. The result reads name, active, color, mouseKeys,
    // defaultConfig.
    Json reordered = Json::object();
    for (auto it = record.begin(); it != record.end(); ++it) {
        reordered[it.key()] = it.value();
        if (it.key() == "active")
            reordered["color"] = "red";
    }
    return reordered;
}

// Gives the names in stored order, so comparing the list checks the position of each member as
// well as its presence.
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

// The stored "appLinks" member of the profile at `index` as text; empty when
// the profile has none.
QString storedLinks(const KeyValueStore &storage, int index)
{
    // Reads the storage and not a store's list, so a test sees what was really written. An index
    // past the end makes at() throw.
    const Json stored = StorageProbe::json(storage, ProfileStore::storageKeyPrefix + device);
    const auto links = stored.at(std::size_t(index)).find("appLinks");
    // `stored` is a const local, so both at() calls name the same element and the two iterators
    // may be compared.
    return links == stored.at(std::size_t(index)).end() ? QString() : StorageProbe::text(*links);
}

// Stores the onboard profile, then older records named P1, P2…, one profile
// for each of `linkRecords`: its "appLinks" member as JSON text (empty: none).
bool storeProfiles(KeyValueStore &storage, const QStringList &linkRecords)
{
    // Profile 0 is the onboard one, which is why the next loop starts at 1. For two link records
    // the list is onboardConfig, P1.
    Json list = Json::array({ProfileStore::defaultProfiles().at(0).toJson()});
    for (qsizetype i = 1; i < linkRecords.size(); ++i)
        list.push_back(olderRecord(QStringLiteral("P%1").arg(i)));
    // A second pass over all positions, so that the onboard profile can get links too. The member
    // is new in each record and therefore lands last. Text that is not valid JSON makes the parse
    // throw.
    for (qsizetype i = 0; i < linkRecords.size(); ++i) {
        if (!linkRecords.at(i).isEmpty())
            list[std::size_t(i)]["appLinks"] = Json::parse(linkRecords.at(i).toStdString());
    }
    return storage.setItem(ProfileStore::storageKeyPrefix + device, QString::fromStdString(list.dump()));
}

// A stored link change, as the panel and pelmarctl make them.
enum class LinkChange { Link, Unlink };

} // namespace

// QTest carries column values in QVariant, so these types must be declared before addColumn and
// QFETCH use them. The macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(AppLink)
Q_DECLARE_METATYPE(AppLinks)
Q_DECLARE_METATYPE(LinkChange)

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
    void sameApplication_data();
    void sameApplication();
    void linkChangesKeepOtherMembersOfLinkRecords_data();
    void linkChangesKeepOtherMembersOfLinkRecords();
    void createdProfileHasNoLinks();
    void importMovesItsLinksToTheImportedProfile();
    void importMovesLinksStoredByAnotherProgram();

private:
    // Declared before the storage, so that on destruction the storage goes first and its folder
    // after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_storage;
};

// QTest calls this before every test function and every data row, so each one starts with an empty
// folder and nothing stored for the device.
void TestProfileLinks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_storage = std::make_unique<KeyValueStore>(m_dir->path());
}

void TestProfileLinks::storedAsAnAppendedMemberKeepingTheRest()
{
    // The older record is at position 1, the one that gets the link. Its "color" member shows
    // whether a change rewrites the record or only adds to it.
    Json list = Json::array({ProfileStore::defaultProfiles().at(0).toJson(), olderRecord(QStringLiteral("Game"))});
    QVERIFY(m_storage->setItem(ProfileStore::storageKeyPrefix + device, QString::fromStdString(list.dump())));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    // The change is a function from one list to another: the store supplies the profiles and saves
    // what comes back. linked() leaves its argument alone and returns a changed list.
    QVERIFY(store.setProfiles([](const QList<Profile> &profiles) {
        return profile_links::linked(profiles, 1, {QStringLiteral("game-bin"), QStringLiteral("GameWindow")});
    }));

    const Json stored = StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device);
    // The new member goes to the end, and "color" keeps its place between the standard ones. Any
    // reordering while saving would show here.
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
    // The second store has no list of its own yet, so the links below can only come from the
    // stored text.
    again.initProfiles(device);
    QCOMPARE(linksOf(again.profiles(), 1), (AppLinks{{QStringLiteral("game-bin"), QStringLiteral("GameWindow")}}));
    QVERIFY(linksOf(again.profiles(), 0).isEmpty());
}

void TestProfileLinks::olderListsLoadWithoutLinks()
{
    // Neither record is marked active. Loading has to leave that alone as well, since the stored
    // text is compared as a whole at the end.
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
    // Without this check the last comparison would also pass if the link had never been stored.
    QVERIFY(StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device).at(0).contains("appLinks"));
    QVERIFY(store.setProfiles([](const QList<Profile> &profiles) {
        return profile_links::unlinked(profiles, 0, QStringLiteral("game"));
    }));
    // The record must equal the default one exactly, so an empty "appLinks" list left behind would
    // fail.
    QCOMPARE(StorageProbe::text(StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device).at(0)),
             StorageProbe::text(ProfileStore::defaultProfiles().at(0).toJson()));
}

void TestProfileLinks::unreadableLinkRecordsAreSkipped()
{
    Json record = olderRecord(QStringLiteral("A"));
    // Five elements: a number, an object without members, an executable of the wrong type, a class
    // alone, and an executable with an unknown member. The first three name no application and are
    // dropped one by one; the last two still give links, in their order, with the missing part
    // empty. A braced list of pairs that start with a string becomes a JSON object.
    record["appLinks"] = Json::array({42, Json::object(), {{"executable", 7}}, {{"windowClass", "Krita"}},
                                      {{"executable", "game"}, {"future", true}}});
    QCOMPARE(Profile(record).appLinks(),
             (AppLinks{{{}, QStringLiteral("Krita")}, {QStringLiteral("game"), {}}}));
    // When the member is not an array at all, the profile simply has no links.
    record["appLinks"] = "not a list";
    QVERIFY(Profile(record).appLinks().isEmpty());
}

void TestProfileLinks::exportAndImportCarryTheLinks()
{
    Profile linked(olderRecord(QStringLiteral("Game")));
    // One link with both parts and one with a class alone, so that both shapes make the round
    // trip.
    linked.setAppLinks({{QStringLiteral("game-bin"), QStringLiteral("GameWindow")}, {{}, QStringLiteral("Krita")}});
    const QByteArray file = ProfileTransfer::exportFile(linked, device);
    // The expected text ends after the first link, with the list still open. It also fixes compact
    // output, without spaces between the members.
    QVERIFY(file.contains(R"("appLinks":[{"executable":"game-bin","windowClass":"GameWindow"})"));

    ProfileStore store(*m_storage);
    // With nothing stored, this creates the onboard profile at position 0, so the imported one is
    // found at position 1.
    store.initProfiles(device);
    const auto result = ProfileTransfer::importProfile(file, device, store);
    QCOMPARE(result.outcome, ProfileTransfer::ImportOutcome::Imported);
    QCOMPARE(linksOf(store.profiles(), 1), linked.appLinks());
}

void TestProfileLinks::olderExportFilesStillImport()
{
    const QByteArray file = ProfileTransfer::exportFile(Profile(olderRecord(QStringLiteral("Old"))), device);
    // Makes sure that the file really has no such member, as otherwise the import below would
    // prove nothing about older files.
    QVERIFY(!file.contains("appLinks"));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QCOMPARE(ProfileTransfer::importProfile(file, device, store).outcome, ProfileTransfer::ImportOutcome::Imported);
    QCOMPARE(store.count(), 2);
    QVERIFY(linksOf(store.profiles(), 1).isEmpty());
}

// Each row gives the links of two profiles before the call, the position and link passed to
// linked(), and the links of both afterwards. Together the rows say that an application is linked
// to one profile at a time, and that the executable decides whenever a link has one.
void TestProfileLinks::linkRules_data()
{
    const AppLink game{QStringLiteral("game-bin"), {}};
    const AppLink gameWithClass{QStringLiteral("game-bin"), QStringLiteral("GameWindow")};
    const AppLink krita{{}, QStringLiteral("Krita")};
    const AppLink kritaLower{{}, QStringLiteral("krita")};
    // The columns must come before the rows, and each row must stream its values in this order and
    // with these types.
    QTest::addColumn<AppLinks>("before0");
    QTest::addColumn<AppLinks>("before1");
    QTest::addColumn<int>("index");
    QTest::addColumn<AppLink>("link");
    QTest::addColumn<AppLinks>("after0");
    QTest::addColumn<AppLinks>("after1");

    QTest::newRow("first link") << AppLinks{} << AppLinks{} << 1 << game << AppLinks{} << AppLinks{game};
    QTest::newRow("second application") << AppLinks{} << AppLinks{game} << 1 << krita << AppLinks{}
                                        << AppLinks{game, krita};
    // The new link takes the place of the old one, so the list still has one element, now with the
    // window class.
    QTest::newRow("the same executable again replaces it") << AppLinks{} << AppLinks{game} << 1 << gameWithClass
                                                           << AppLinks{} << AppLinks{gameWithClass};
    // Linking game to profile 1 takes it off profile 0, where krita stays: {game, krita} and {}
    // become {krita} and {game}.
    QTest::newRow("moves from another profile") << AppLinks{game, krita} << AppLinks{} << 1 << game << AppLinks{krita}
                                                << AppLinks{game};
    // "Krita" and "krita" count as one application, so the link moves. The spelling of the new
    // link is the one kept.
    QTest::newRow("window classes compare without case") << AppLinks{krita} << AppLinks{} << 1 << kritaLower
                                                         << AppLinks{} << AppLinks{kritaLower};
    const AppLink gameClassOnly{{}, QStringLiteral("GameWindow")};
    const AppLink otherWithGameClass{QStringLiteral("other-bin"), QStringLiteral("GameWindow")};
    // Both links have the class GameWindow, but their executables differ. Each has an executable,
    // so the class is not consulted and nothing moves.
    QTest::newRow("another executable with the same window class stays")
        << AppLinks{gameWithClass} << AppLinks{} << 1 << otherWithGameClass << AppLinks{gameWithClass}
        << AppLinks{otherWithGameClass};
    // One side has no executable, so the two are different applications although the class is
    // equal. The next row tries the same pair the other way round.
    QTest::newRow("a class alone is not the executable that has it")
        << AppLinks{gameWithClass} << AppLinks{} << 1 << gameClassOnly << AppLinks{gameWithClass} << AppLinks{gameClassOnly};
    QTest::newRow("an executable does not take a link by class alone")
        << AppLinks{gameClassOnly} << AppLinks{} << 1 << gameWithClass << AppLinks{gameClassOnly} << AppLinks{gameWithClass};
    // With two profiles, 2 is one past the end. Nothing may change, including the links of the
    // other profile.
    QTest::newRow("position out of range") << AppLinks{game} << AppLinks{} << 2 << krita << AppLinks{game}
                                           << AppLinks{};
    // The position is valid here, but the link names neither an executable nor a class, so nothing
    // is added.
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
    // The lists are built in memory without a store, so a failing row points to the link rules and
    // not to storage.
    QList<Profile> profiles{Profile(olderRecord(QStringLiteral("A"))), Profile(olderRecord(QStringLiteral("B")))};
    profiles[0].setAppLinks(before0);
    profiles[1].setAppLinks(before1);
    const QList<Profile> result = profile_links::linked(profiles, index, link);
    // Both profiles are compared, because a link has to leave one of them when it arrives at the
    // other.
    QCOMPARE(linksOf(result, 0), after0);
    QCOMPARE(linksOf(result, 1), after1);
}

// Here the application is one plain string, tried against both parts of a link. That makes
// unlinking broader than linking: a class also finds a link that has an executable.
void TestProfileLinks::unlinkRules_data()
{
    const AppLink game{QStringLiteral("game-bin"), QStringLiteral("GameWindow")};
    const AppLink krita{{}, QStringLiteral("Krita")};
    QTest::addColumn<AppLinks>("before");
    QTest::addColumn<QString>("application");
    QTest::addColumn<AppLinks>("after");
    QTest::newRow("by executable") << AppLinks{game, krita} << "game-bin" << AppLinks{krita};
    QTest::newRow("by window class, any case") << AppLinks{game, krita} << "KRITA" << AppLinks{game};
    // "GameWindow" is only the class of the game-bin link, yet the whole link goes and krita
    // stays.
    QTest::newRow("by the class of an executable's link") << AppLinks{game, krita} << "GameWindow" << AppLinks{krita};
    // "Game-Bin" differs from the executable in case and from the class altogether, so the link
    // remains.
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
    // A path that ends in a slash has no file name, so the resulting link names no executable.
    QTest::newRow("folder") << "/opt/games/" << "";
}

void TestProfileLinks::argumentsNameExecutables()
{
    QFETCH(QString, argument);
    QFETCH(QString, executable);
    const AppLink link = profile_links::fromArgument(argument);
    QCOMPARE(link.executable, executable);
    // An argument is taken for an executable in every row; the window class is never filled from
    // it.
    QVERIFY(link.windowClass.isEmpty());
}

// The rules behind linking, tried on pairs. Two executables are compared with case and their
// classes ignored; two links without executables are compared by class, without case; a link with
// an executable never equals one without.
void TestProfileLinks::sameApplication_data()
{
    QTest::addColumn<AppLink>("link");
    QTest::addColumn<AppLink>("other");
    QTest::addColumn<bool>("same");
    const QString game = QStringLiteral("game-bin");
    const QString gameClass = QStringLiteral("GameWindow");
    QTest::newRow("same executable") << AppLink{game, {}} << AppLink{game, {}} << true;
    QTest::newRow("same executable, other classes") << AppLink{game, gameClass} << AppLink{game, QStringLiteral("Launcher")}
                                                    << true;
    QTest::newRow("executables compare with case") << AppLink{game, {}} << AppLink{QStringLiteral("Game-Bin"), {}} << false;
    QTest::newRow("other executables sharing a class") << AppLink{game, gameClass}
                                                       << AppLink{QStringLiteral("other-bin"), gameClass} << false;
    QTest::newRow("executable and a class alone") << AppLink{game, gameClass} << AppLink{{}, gameClass} << false;
    QTest::newRow("class alone and executable") << AppLink{{}, gameClass} << AppLink{game, gameClass} << false;
    QTest::newRow("classes alone, other case") << AppLink{{}, gameClass} << AppLink{{}, QStringLiteral("gamewindow")}
                                               << true;
    QTest::newRow("other classes alone") << AppLink{{}, gameClass} << AppLink{{}, QStringLiteral("Krita")} << false;
    // Two empty links are not the same application, so a link that names nothing cannot match
    // another.
    QTest::newRow("nothing named") << AppLink{} << AppLink{} << false;
}

void TestProfileLinks::sameApplication()
{
    QFETCH(AppLink, link);
    QFETCH(AppLink, other);
    QFETCH(bool, same);
    QCOMPARE(profile_links::sameApplication(link, other), same);
    // The answer must not depend on the order of the arguments, so each row is tried both ways.
    QCOMPARE(profile_links::sameApplication(other, link), same);
}

// The "after" columns hold the exact stored text of both profiles, so member order and unknown
// members count too.
void TestProfileLinks::linkChangesKeepOtherMembersOfLinkRecords_data()
{
    QTest::addColumn<LinkChange>("change");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("after0");
    QTest::addColumn<QString>("after1");
    // Profile 0 has a link of a later version and a record this version
    // cannot read; profile 1 a link with a member of its own.
    QTest::newRow("link another application") << LinkChange::Link << 1 << "browser"
        << R"([{"executable":"editor","windowClass":"","since":2},{"path":"/opt/x"}])"
        << R"([{"executable":"game","windowClass":"Game","note":"mine"},{"executable":"browser","windowClass":""}])";
    // The record of editor leaves profile 0 together with its "since" member, and profile 1 gets a
    // new one without it. The record that has only a path names no application, so it stays where
    // it is.
    QTest::newRow("an application taken off another profile") << LinkChange::Link << 1 << "editor"
        << R"([{"path":"/opt/x"}])"
        << R"([{"executable":"game","windowClass":"Game","note":"mine"},{"executable":"editor","windowClass":""}])";
    // Linking what is already linked must leave the record alone. Removing and adding it again
    // would lose "since" and put it behind the path record.
    QTest::newRow("linked again as it is") << LinkChange::Link << 0 << "editor"
        << R"([{"executable":"editor","windowClass":"","since":2},{"path":"/opt/x"}])"
        << R"([{"executable":"game","windowClass":"Game","note":"mine"}])";
    QTest::newRow("unlink") << LinkChange::Unlink << 0 << "editor" << R"([{"path":"/opt/x"}])"
        << R"([{"executable":"game","windowClass":"Game","note":"mine"}])";
}

void TestProfileLinks::linkChangesKeepOtherMembersOfLinkRecords()
{
    QFETCH(LinkChange, change);
    QFETCH(int, index);
    QFETCH(QString, application);
    QFETCH(QString, after0);
    QFETCH(QString, after1);
    // The same two profiles are stored for every row: editor and the path record in profile 0,
    // game with its note in profile 1.
    QVERIFY(storeProfiles(*m_storage, {QStringLiteral(R"([{"executable":"editor","windowClass":"","since":2},{"path":"/opt/x"}])"),
                                       QStringLiteral(R"([{"executable":"game","windowClass":"Game","note":"mine"}])")}));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QVERIFY(store.setProfiles([&](const QList<Profile> &profiles) {
        // Only linking goes through fromArgument(); unlinked() takes the plain text, as it may be
        // a window class.
        if (change == LinkChange::Link)
            return profile_links::linked(profiles, index, profile_links::fromArgument(application));
        return profile_links::unlinked(profiles, index, application);
    }));
    QCOMPARE(storedLinks(*m_storage, 0), after0);
    QCOMPARE(storedLinks(*m_storage, 1), after1);
}

void TestProfileLinks::createdProfileHasNoLinks()
{
    // A single link record stores just the onboard profile, so the created one gets position 1.
    QVERIFY(storeProfiles(*m_storage,
                          {QStringLiteral(R"([{"executable":"game-bin","windowClass":"GameWindow"},{"path":"/opt/x"}])")}));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QVERIFY(store.createProfile(QStringLiteral("Copy"), 0));
    QCOMPARE(store.count(), 2);
    // The copy follows no application, not even by a record this version cannot read.
    QVERIFY(!StorageProbe::json(*m_storage, ProfileStore::storageKeyPrefix + device).at(1).contains("appLinks"));
    // The source keeps its links, including the record that could not be read.
    QCOMPARE(storedLinks(*m_storage, 0),
             QStringLiteral(R"([{"executable":"game-bin","windowClass":"GameWindow"},{"path":"/opt/x"}])"));
}

void TestProfileLinks::importMovesItsLinksToTheImportedProfile()
{
    // game-bin belongs to the onboard profile; Krita and editor belong to P1. The import below
    // claims the first two and must leave editor where it is.
    QVERIFY(storeProfiles(*m_storage, {QStringLiteral(R"([{"executable":"game-bin","windowClass":"GameWindow"}])"),
                                       QStringLiteral(R"([{"executable":"","windowClass":"Krita","kept":1},)"
                                                      R"({"executable":"editor","windowClass":""}])")}));
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    Profile exported(olderRecord(QStringLiteral("Imported")));
    // A program sharing the class of game-bin's windows is another application.
    exported.setAppLinks({{QStringLiteral("game-bin"), {}}, {{}, QStringLiteral("krita")},
                          {QStringLiteral("other-bin"), QStringLiteral("GameWindow")}});

    const auto result = ProfileTransfer::importProfile(ProfileTransfer::exportFile(exported, device), device, store);
    QCOMPARE(result.outcome, ProfileTransfer::ImportOutcome::Imported);
    // The moved links are reported as the imported profile has them, so game-bin comes without a
    // class and "krita" in lower case. other-bin is missing, as no profile had it before.
    QCOMPARE(result.movedLinks, (AppLinks{{QStringLiteral("game-bin"), {}}, {{}, QStringLiteral("krita")}}));
    // game-bin was the only link of this profile, so the whole member is gone and not left as an
    // empty list.
    QCOMPARE(storedLinks(*m_storage, 0), QString());
    QCOMPARE(storedLinks(*m_storage, 1), QStringLiteral(R"([{"executable":"editor","windowClass":""}])"));
    // The imported profile is appended after the two stored ones, with all three of its links.
    QCOMPARE(linksOf(store.profiles(), 2), exported.appLinks());

    // Nothing to move: nothing said.
    Profile unlinked(olderRecord(QStringLiteral("Plain")));
    // No stored profile is linked to browser, so the second import has nothing to take away.
    unlinked.setAppLinks({{QStringLiteral("browser"), {}}});
    const auto second = ProfileTransfer::importProfile(ProfileTransfer::exportFile(unlinked, device), device, store);
    QCOMPARE(second.outcome, ProfileTransfer::ImportOutcome::Imported);
    QVERIFY(second.movedLinks.isEmpty());
}

void TestProfileLinks::importMovesLinksStoredByAnotherProgram()
{
    // Both stores in this test use the same storage object but keep their own lists. This one is
    // loaded first, so its list is out of date by the time of the import.
    ProfileStore store(*m_storage);
    store.initProfiles(device);
    // pelmarctl links game-bin after the window loaded its list.
    ProfileStore other(*m_storage);
    other.initProfiles(device);
    QVERIFY(other.setProfiles([](const QList<Profile> &profiles) {
        return profile_links::linked(profiles, 0, {QStringLiteral("game-bin"), {}});
    }));
    // Confirms the starting point: no event loop has run since the other store wrote, so this list
    // does not show the link yet.
    QVERIFY(linksOf(store.profiles(), 0).isEmpty());

    Profile exported(olderRecord(QStringLiteral("Game")));
    exported.setAppLinks({{QStringLiteral("game-bin"), QStringLiteral("GameWindow")}});
    const auto result = ProfileTransfer::importProfile(ProfileTransfer::exportFile(exported, device), device, store);
    QCOMPARE(result.outcome, ProfileTransfer::ImportOutcome::Imported);
    // The link was absent from the list this store held, so reporting it as moved shows that the
    // import works on the stored list. Using the old list would have left game-bin linked to two
    // profiles.
    QCOMPARE(result.movedLinks, exported.appLinks());
    QCOMPARE(storedLinks(*m_storage, 0), QString());
    QCOMPARE(linksOf(store.profiles(), 1), exported.appLinks());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProfileLinks)
#include "tst_profilelinks.moc"
