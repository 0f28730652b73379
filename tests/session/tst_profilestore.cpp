/*
 * Exercises the profile list that a store keeps for one device and writes to a key-value folder.
 * Each test gets an empty temporary folder; initProfiles has to come first, as it picks the
 * storage key and loads or creates the list. After that, changes go through the store, and the
 * results are checked both in its own list and in the stored JSON. Some tests open a second store
 * on the same folder, to act as the next start or as another program. Those check that a change is
 * decided on the stored list and not on the one last read.
 */
#include "device/link/MouseConfig.h"
#include "session/ProfileStore.h"
#include "storage/KeyValueStore.h"

#include "StorageProbe.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;

namespace {
Json storedJson(const KeyValueStore &storage, const QString &key)
{
    return StorageProbe::json(storage, key);
}
} // namespace

class TestProfileStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstLoadWritesTheOnboardProfile();
    void onboardProfileHasItsButtonsAndSettings();
    void defaultListIsAFreshCopyEachTime();
    void keyFollowsTheDeviceName_data();
    void keyFollowsTheDeviceName();
    void storedListIsLoadedAsStored();
    void nullEntryGivesTheDefault();
    void unreadableEntryIsBackedUpThenReplaced_data();
    void unreadableEntryIsBackedUpThenReplaced();
    void createCopiesTheSourcePositionNotTheActiveOne();
    void activeProfileMarksExactlyOne();
    void deleteMovesLaterProfilesUp();
    void updatesOutOfRangeChangeNothing_data();
    void updatesOutOfRangeChangeNothing();
    void updateKeepsUnknownMembersAndOrder();
    void emptyingTheListRemovesTheEntry();
    void everyChangeNotifiesOnce();
    void followsTheActiveProfile_data();
    void followsTheActiveProfile();
    void anotherProgramsChangeShowsWithoutAChangeHere();
    void decisionsTakeTheListAsStoredNow_data();
    void decisionsTakeTheListAsStoredNow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_storage;
};

void TestProfileStore::followsTheActiveProfile_data()
{
    // The first three columns describe what an earlier run left behind: the number of profiles,
    // the one marked active, and whether the marker entry exists. The last is the position to
    // follow.
    QTest::addColumn<int>("profiles");
    QTest::addColumn<int>("active"); // -1: none marked
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("expected");

    // With 0 no list is set, but initProfiles in the test has already stored the onboard profile,
    // so position 0 exists.
    QTest::newRow("nothing stored yet") << 0 << -1 << false << 0;
    QTest::newRow("kept in step: the active one") << 3 << 2 << true << 2;
    QTest::newRow("kept in step, first active") << 3 << 0 << true << 0;
    // Profile 2 is marked active, but without the marker entry that flag is not followed and the
    // first profile is taken instead.
    QTest::newRow("an earlier version's list: the first, once") << 3 << 2 << false << 0;
    QTest::newRow("none marked active: the first") << 3 << -1 << true << 0;
}

void TestProfileStore::followsTheActiveProfile()
{
    QFETCH(int, profiles);
    QFETCH(int, active);
    QFETCH(bool, marked);
    QFETCH(int, expected);
    const QString device = QStringLiteral("USB DONGLE");
    {
        // The inner block ends this store before the next one starts, as between two runs of a
        // program.
        ProfileStore earlier(*m_storage);
        earlier.initProfiles(device);
        if (profiles > 0) {
            QList<Profile> list;
            for (int i = 0; i < profiles; ++i) {
                Profile profile = ProfileStore::defaultProfiles().constFirst();
                profile.setName(QStringLiteral("P%1").arg(i));
                // An active value of -1 equals no position, so all profiles are stored as
                // inactive.
                profile.setActive(i == active);
                list.append(profile);
            }
            QVERIFY(earlier.setProfiles(list));
        }
        if (marked)
            QVERIFY(m_storage->setItem(earlier.activeMarkerKey(), QStringLiteral("true")));
    }

    ProfileStore store(*m_storage);
    store.initProfiles(device);
    QCOMPARE(store.followActiveProfile(), expected);
    QCOMPARE(store.activeIndex(), std::optional<int>(expected));
    // The marker must exist afterwards whether or not it did before. This is what makes the
    // fallback to the first profile happen only once.
    QVERIFY(m_storage->getItem(store.activeMarkerKey()).has_value());
    // Stored as shown, and the next start finds the same.
    const Json stored = storedJson(*m_storage, store.storageKey());
    // The flags must agree with the answer: set at the expected position and cleared everywhere
    // else.
    for (std::size_t i = 0; i < stored.size(); ++i)
        QCOMPARE(stored[i]["active"].get<bool>(), int(i) == expected);
    ProfileStore next(*m_storage);
    next.initProfiles(device);
    // Now that the marker is present, the third store goes by the stored flag and must reach the
    // same position.
    QCOMPARE(next.followActiveProfile(), expected);
}

void TestProfileStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_storage = std::make_unique<KeyValueStore>(m_dir->path());
}

void TestProfileStore::cleanup()
{
    // The storage is released before the folder it works in is deleted.
    m_storage.reset();
    m_dir.reset();
}

void TestProfileStore::firstLoadWritesTheOnboardProfile()
{
    ProfileStore store(*m_storage);
    // Before a device is named, the key is only the prefix.
    QCOMPARE(store.storageKey(), QStringLiteral("ol_mouse_profiles_"));
    store.initProfiles(QStringLiteral("USB DONGLE"));

    QCOMPARE(store.count(), 1);
    QCOMPARE(store.profiles().at(0).name(), QStringLiteral("onboardConfig"));
    QVERIFY(store.profiles().at(0).isActive());
    const Json stored = storedJson(*m_storage, QStringLiteral("ol_mouse_profiles_USB DONGLE"));
    // The whole entry is compared as text, so it has to be an array with exactly this one record.
    QCOMPARE(StorageProbe::text(stored), StorageProbe::text(Json::array({store.profiles().at(0).toJson()})));
}

void TestProfileStore::onboardProfileHasItsButtonsAndSettings()
{
    const Profile onboard = ProfileStore::defaultProfiles().at(0);
    const Json &record = onboard.toJson();
    std::vector<std::string> members;
    for (auto it = record.begin(); it != record.end(); ++it)
        members.push_back(it.key());
    // The order matters here, not just the set of names: these are the members as they will be
    // stored.
    QCOMPARE(members, (std::vector<std::string>{"name", "active", "mouseKeys", "defaultConfig"}));

    const std::optional<ButtonTable> keys = onboard.mouseKeys();
    QVERIFY(keys);
    QCOMPARE(keys->size(), 10);
    // In the built-in table, both the index and the key value of each button equal its position, 0
    // to 9.
    for (int i = 0; i < keys->size(); ++i) {
        QCOMPARE(keys->at(i).index, i);
        QCOMPARE(keys->at(i).keyValue, i);
    }
    QCOMPARE(keys->at(8).keyName, QStringLiteral("111_dpisubtract"));
    QCOMPARE(keys->at(9).code1, 97);
    QCOMPARE(keys->at(6).code1, 170);

    // The built-in settings leave light_mode out; everything else is there.
    QVERIFY(!record["defaultConfig"].contains("light_mode"));
    // These settings are not those of the model definition: tst_modelcatalogue.cpp expects 0 for
    // sensor_flag and move_light_flag there, and 6400 for dpi6_value.
    QCOMPARE(record["defaultConfig"]["sensor_flag"].get<int>(), 53);
    QCOMPARE(record["defaultConfig"]["dpi6_value"].get<int>(), 12000);
    QCOMPARE(record["defaultConfig"]["move_light_flag"].get<int>(), 1);
    const std::optional<MouseConfig> config = onboard.defaultConfig();
    // The record can be read as a MouseConfig even though light_mode is missing from it.
    QVERIFY(config);
    QCOMPARE(config->dpi5_value, 5000);
}

void TestProfileStore::defaultListIsAFreshCopyEachTime()
{
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("A"));
    // If the store changed a shared default list, the new name would turn up in the default below
    // and in the profile of device B.
    store.renameProfile(0, QStringLiteral("changed"));
    QCOMPARE(ProfileStore::defaultProfiles().at(0).name(), QStringLiteral("onboardConfig"));
    store.initProfiles(QStringLiteral("B"));
    QCOMPARE(store.profiles().at(0).name(), QStringLiteral("onboardConfig"));
}

void TestProfileStore::keyFollowsTheDeviceName_data()
{
    QTest::addColumn<QString>("deviceName");
    QTest::newRow("receiver") << "USB DONGLE";
    QTest::newRow("cable") << "2.4G Wireless USB MOUSE";
    QTest::newRow("chinese") << "鼠标";
}

void TestProfileStore::keyFollowsTheDeviceName()
{
    QFETCH(QString, deviceName);
    ProfileStore store(*m_storage);
    // A different device is loaded and changed first, so a list carried over to the next device
    // would show by its name.
    store.initProfiles(QStringLiteral("other"));
    store.renameProfile(0, QStringLiteral("other's"));

    store.initProfiles(deviceName);
    QCOMPARE(store.storageKey(), QStringLiteral("ol_mouse_profiles_") + deviceName);
    QCOMPARE(store.profiles().at(0).name(), QStringLiteral("onboardConfig"));
    QVERIFY(m_storage->getItem(QStringLiteral("ol_mouse_profiles_") + deviceName));
    // Switching devices leaves the entry of the earlier one as it was, rename included.
    QCOMPARE(StorageProbe::text(storedJson(*m_storage, QStringLiteral("ol_mouse_profiles_other"))[0]["name"]), QStringLiteral("other's"));
}

void TestProfileStore::storedListIsLoadedAsStored()
{
    // The first record has a member of its own, and the second has "active" before "name". Both
    // oddities must outlast a change made through the store.
    const QString text = QStringLiteral(
        R"([{"name":"Work","active":false,"mouseKeys":[],"defaultConfig":{},"note":"kept"},)"
        R"({"active":true,"name":"Play","mouseKeys":[],"defaultConfig":{}}])");
    QVERIFY(m_storage->setItem(QStringLiteral("ol_mouse_profiles_M"), text));
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.profiles().at(1).name(), QStringLiteral("Play"));
    QVERIFY(store.profiles().at(1).isActive());
    // Loading alone does not rewrite the entry.
    QCOMPARE(m_storage->getItem(QStringLiteral("ol_mouse_profiles_M")), std::optional<QString>(text));

    // Activating the first profile makes the store write the entry again, which is when unknown
    // members or their order could get lost.
    store.activeProfile(0);
    const Json stored = storedJson(*m_storage, QStringLiteral("ol_mouse_profiles_M"));
    QCOMPARE(StorageProbe::text(stored[0]["note"]), QStringLiteral("kept"));
    QCOMPARE(QString::fromStdString(stored[1].begin().key()), QStringLiteral("active"));
    QCOMPARE(stored[0]["active"].get<bool>(), true);
    QCOMPARE(stored[1]["active"].get<bool>(), false);
}

void TestProfileStore::nullEntryGivesTheDefault()
{
    // The entry exists, but its text is the JSON value null. It is treated like a missing list and
    // overwritten with the onboard profile.
    QVERIFY(m_storage->setItem(QStringLiteral("ol_mouse_profiles_M"), QStringLiteral("null")));
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    QCOMPARE(store.count(), 1);
    QCOMPARE(StorageProbe::text(storedJson(*m_storage, QStringLiteral("ol_mouse_profiles_M"))[0]["name"]), QStringLiteral("onboardConfig"));
}

void TestProfileStore::unreadableEntryIsBackedUpThenReplaced_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("cut off") << R"([{"name":"Work","active":tr)";
    QTest::newRow("not a list") << R"({"name":"Work"})";
    // Valid JSON and a list, but its elements are not objects and so cannot be profiles.
    QTest::newRow("list of numbers") << "[1,2]";
    // 100000 brackets in all. The nesting is well formed, so this row is about depth: a reader
    // that recursed once per level could run out of stack.
    QTest::newRow("nested 50000 deep") << QString(50000, u'[') + QString(50000, u']');
    // The first value alone would be a good list. The text after it makes the entry unreadable, so
    // it is not cut down to the part that parses.
    QTest::newRow("a second value after the list") << R"([{"name":"Work"}] [])";
}

void TestProfileStore::unreadableEntryIsBackedUpThenReplaced()
{
    QFETCH(QString, text);
    const QString key = QStringLiteral("ol_mouse_profiles_M");
    QVERIFY(m_storage->setItem(key, text));
    ProfileStore store(*m_storage);
    // Has to stand before initProfiles, which prints the warning. If no such warning comes, the
    // test fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ol_mouse_profiles_M is unreadable")));
    store.initProfiles(QStringLiteral("M"));

    QCOMPARE(store.count(), 1);
    QCOMPARE(store.profiles().at(0).name(), QStringLiteral("onboardConfig"));

    // The unreadable text survives under a backup key next to the new list.
    const QStringList backups = StorageProbe::keysStartingWith(*m_storage, key + QStringLiteral(".unreadable-"));
    QCOMPARE(backups.size(), 1);
    // The backup must hold the text unchanged, so that nothing of the damaged entry is lost.
    QCOMPARE(m_storage->getItem(backups.at(0)), std::optional<QString>(text));
    QCOMPARE(StorageProbe::text(storedJson(*m_storage, key)[0]["name"]), QStringLiteral("onboardConfig"));
}

void TestProfileStore::createCopiesTheSourcePositionNotTheActiveOne()
{
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    // Copies the settings out of the store, so nothing changes there until updateMouseConfig is
    // called with the copy.
    MouseConfig changed = *store.profiles().at(0).defaultConfig();
    changed.dpi1_value = 4321;
    store.createProfile(QStringLiteral("Second"), 0);
    // Only position 1 gets 4321. The value of position 0 stays 800, so the later copy tells which
    // of the two was its source.
    store.updateMouseConfig(1, changed);
    store.activeProfile(1);

    // Right after a start profileIndex is 0 while profile 1 is active.
    store.createProfile(QStringLiteral("Third"), 0);
    QCOMPARE(store.count(), 3);
    const Profile &third = store.profiles().at(2);
    QCOMPARE(third.name(), QStringLiteral("Third"));
    QVERIFY(!third.isActive());
    // 800 comes from position 0, which was passed in; copying the active profile would give 4321.
    QCOMPARE(third.defaultConfig()->dpi1_value, 800);
    QCOMPARE(third.mouseKeys(), store.profiles().at(0).mouseKeys());
    // Creating a profile does not move the active flag to it.
    QVERIFY(store.profiles().at(1).isActive());
}

void TestProfileStore::activeProfileMarksExactlyOne()
{
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    store.createProfile(QStringLiteral("a"), 0);
    store.createProfile(QStringLiteral("b"), 0);
    // The onboard profile was active until now, so its flag has to be cleared as the flag of
    // position 2 is set.
    store.activeProfile(2);
    QList<bool> active;
    for (const Profile &p : store.profiles())
        active.append(p.isActive());
    QCOMPARE(active, (QList<bool>{false, false, true}));
}

void TestProfileStore::deleteMovesLaterProfilesUp()
{
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    store.createProfile(QStringLiteral("a"), 0);
    store.createProfile(QStringLiteral("b"), 0);
    // Position 0 is the active profile, so the deletion takes one that is not in use. "b" then
    // moves from position 2 to 1.
    store.delProfile(1);
    QCOMPARE(store.count(), 2);
    QCOMPARE(store.profiles().at(1).name(), QStringLiteral("b"));
    QCOMPARE(storedJson(*m_storage, store.storageKey()).size(), 2u);
}

void TestProfileStore::updatesOutOfRangeChangeNothing_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("past the end") << 5;
    QTest::newRow("negative") << -1;
}

void TestProfileStore::updatesOutOfRangeChangeNothing()
{
    QFETCH(int, index);
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    store.createProfile(QStringLiteral("a"), 0);
    store.createProfile(QStringLiteral("b"), 0);
    // QList shares its data until one side changes, so this stays the list of this moment whatever
    // the store does next.
    const QList<Profile> before = store.profiles();
    // Created after the setup, so the signals of loading and creating are not counted.
    QSignalSpy changed(&store, &ProfileStore::profilesChanged);

    store.updateMouseConfig(index, MouseConfig{});
    store.updateMouseKeys(index, ButtonTable{});
    QCOMPARE(store.profiles(), before);
    // An update that changes nothing must not announce a change either.
    QCOMPARE(changed.size(), 0);
}

void TestProfileStore::updateKeepsUnknownMembersAndOrder()
{
    // Unknown members on three levels: "x" in the profile, "future" in its settings and "tag" in a
    // button record. The standard members are also out of their usual order.
    QVERIFY(m_storage->setItem(QStringLiteral("ol_mouse_profiles_M"),
                       QStringLiteral(R"([{"defaultConfig":{"dpi1_value":100,"future":1},"x":[1],"name":"P","active":true,)"
                                      R"("mouseKeys":[{"index":0,"keyValue":0,"keyName":"a","lang":"","type":32,"code1":1,"code2":0,"code3":0,"tag":"t"}]}])")));
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    // Goes through ButtonTable and back. Writing the table as a fresh array would lose "tag", so
    // the new values have to be merged into the stored records.
    ButtonTable keys = *store.profiles().at(0).mouseKeys();
    keys[0].code1 = 2;
    store.updateMouseKeys(0, keys);

    const Json stored = storedJson(*m_storage, store.storageKey());
    std::vector<std::string> members;
    for (auto it = stored[0].begin(); it != stored[0].end(); ++it)
        members.push_back(it.key());
    QCOMPARE(members, (std::vector<std::string>{"defaultConfig", "x", "name", "active", "mouseKeys"}));
    QCOMPARE(stored[0]["mouseKeys"][0]["code1"].get<int>(), 2);
    QCOMPARE(StorageProbe::text(stored[0]["mouseKeys"][0]["tag"]), QStringLiteral("t"));
    QCOMPARE(stored[0]["defaultConfig"]["future"].get<int>(), 1);
}

void TestProfileStore::emptyingTheListRemovesTheEntry()
{
    ProfileStore store(*m_storage);
    store.initProfiles(QStringLiteral("M"));
    QVERIFY(m_storage->getItem(store.storageKey()).has_value());
    store.setProfiles(QList<Profile>{});
    QCOMPARE(store.count(), 0);
    // Never an empty list in storage: the entry is removed instead, so the
    // old list cannot come back and the next start begins afresh.
    QCOMPARE(m_storage->getItem(store.storageKey()), std::nullopt);
    // Emptying what is already missing stores nothing either.
    store.setProfiles(QList<Profile>{});
    QCOMPARE(m_storage->getItem(store.storageKey()), std::nullopt);
}

void TestProfileStore::everyChangeNotifiesOnce()
{
    ProfileStore store(*m_storage);
    // Attached before the first load, because loading counts as a change as well.
    QSignalSpy changed(&store, &ProfileStore::profilesChanged);
    store.initProfiles(QStringLiteral("M"));
    QCOMPARE(changed.size(), 1);
    store.createProfile(QStringLiteral("a"), 0);
    store.renameProfile(1, QStringLiteral("b"));
    store.activeProfile(1);
    store.delProfile(0);
    // The deletion left one profile, so joining the list to itself gives two.
    store.setProfiles([](const QList<Profile> &list) { return list + list; });
    // One signal for the load and one for each of the five changes after it.
    QCOMPARE(changed.size(), 6);
    QCOMPARE(store.count(), 2);
}

// Two programs on one data folder: each has its own store object over the
// same file.
void TestProfileStore::anotherProgramsChangeShowsWithoutAChangeHere()
{
    const QString device = QStringLiteral("M");
    ProfileStore here(*m_storage);
    here.initProfiles(device);
    // A separate storage object on the same folder, so this store hears of changes only by way of
    // the files, as another program would.
    KeyValueStore otherStorage(m_dir->path());
    ProfileStore other(otherStorage);
    other.initProfiles(device);

    QSignalSpy changed(&here, &ProfileStore::profilesChanged);
    QVERIFY(other.createProfile(QStringLiteral("Game"), 0));
    QVERIFY(other.activeProfile(1));
    // QTRY_COMPARE keeps the event loop running until the values match or time runs out; the loop
    // is needed for the news to arrive.
    QTRY_COMPARE(here.count(), 2);
    QTRY_COMPARE(here.activeIndex(), std::optional<int>(1));
    QCOMPARE(here.profiles().at(1).name(), QStringLiteral("Game"));
    // The two writes may be announced together or one by one, so only a lower limit is certain.
    QVERIFY(changed.size() >= 1);

    // Nothing more is announced while nobody writes.
    const qsizetype settled = changed.size();
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), settled);
}

// Another program changed the list after this store read it and before the
// event loop could tell: a change made here still decides on the list as
// stored at that moment.
void TestProfileStore::decisionsTakeTheListAsStoredNow_data()
{
    // Each value selects one branch of the test, and any text other than the first two takes the
    // delete branch.
    QTest::addColumn<QString>("decision");
    QTest::newRow("a change lands in the profile active now") << QStringLiteral("update");
    QTest::newRow("create stops at the limit") << QStringLiteral("create");
    QTest::newRow("the profile active now is not deleted") << QStringLiteral("delete");
}

void TestProfileStore::decisionsTakeTheListAsStoredNow()
{
    QFETCH(QString, decision);
    const QString device = QStringLiteral("M");
    ProfileStore here(*m_storage);
    here.initProfiles(device);
    // The common start: the onboard profile at 0 and "Fast" at 1, which is active. `other` reads
    // this state before the branches part.
    QVERIFY(here.createProfile(QStringLiteral("Fast"), 0));
    QVERIFY(here.activeProfile(1));
    KeyValueStore otherStorage(m_dir->path());
    ProfileStore other(otherStorage);
    other.initProfiles(device);

    // No event loop runs from here on: `here` still holds the list above.
    if (decision == QLatin1String("update")) {
        // The active profile is now 0 in storage, while `here` still believes it is 1.
        QVERIFY(other.activeProfile(0));
        MouseConfig config = *here.profiles().at(1).defaultConfig();
        config.wakeup_flag = 0;
        QVERIFY(here.updateActiveMouseConfig(config));
        const Json stored = storedJson(*m_storage, here.storageKey());
        // The change lands in profile 0. Going by the outdated list would have put it in profile
        // 1, which keeps its 1.
        QCOMPARE(stored[0]["defaultConfig"]["wakeup_flag"].get<int>(), 0);
        QCOMPARE(stored[1]["defaultConfig"]["wakeup_flag"].get<int>(), 1);
        // The update also brought the list of `here` up to date, without the event loop.
        QCOMPARE(here.activeIndex(), std::optional<int>(0));
    } else if (decision == QLatin1String("create")) {
        // Two profiles exist already, so this fills the stored list exactly to the limit.
        for (int i = 0; i < ProfileStore::maxProfiles - 2; ++i)
            QVERIFY(other.createProfile(QStringLiteral("Other %1").arg(i), 0));
        // By its own count `here` still has room, so only the stored list can make the next call
        // fail.
        QCOMPARE(here.count(), 2);
        bool full = false;
        QVERIFY(!here.createProfile(QStringLiteral("Seventh"), 0, &full));
        // The flag tells the caller that the limit was the reason for the refusal.
        QVERIFY(full);
        QCOMPARE(storedJson(*m_storage, here.storageKey()).size(), std::size_t(ProfileStore::maxProfiles));
        // Even the refused call took over the stored list.
        QCOMPARE(here.count(), ProfileStore::maxProfiles);
    } else {
        QVERIFY(other.activeProfile(0));
        // A third profile, so that the refusal below cannot be put down to a list with a single
        // entry left.
        QVERIFY(here.createProfile(QStringLiteral("Spare"), 0));
        // Position 0 was made active by the other store, so it must stay. In the list `here` had
        // before, position 1 was the active one.
        QVERIFY(!here.delProfile(0));
        QCOMPARE(storedJson(*m_storage, here.storageKey()).size(), 3u);
        // "Fast" is no longer active and may go, which leaves two of the three.
        QVERIFY(here.delProfile(1));
        QCOMPARE(storedJson(*m_storage, here.storageKey()).size(), 2u);
    }
}

// The tests need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
