/*
 * Drives a ProfilePanelModel against a real session on simulated storage and, where a test asks
 * for it, a simulated mouse, then checks what the model returns, what the profile store and its
 * saved JSON hold, and which toasts appear. PanelRig builds session and model together; the small
 * helpers above the test class make profiles, export files and toast snapshots to compare. Toasts
 * and the desktop's application source are process-wide, so cleanup closes the toasts after each
 * test and a test that installs a desktop takes it out again at its end. Many tests are tables: a
 * _data slot fills the rows and the slot of the same name runs once per row.
 */
#include "../../session/SessionRig.h"
#include "../../session/StorageProbe.h"

#include "components/DeviceAccess.h"
#include "components/NotificationService.h"
#include "device/link/MouseConfig.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/SimulatedMousePreset.h"
#include "profiles/ProfilePanelModel.h"
#include "session/ProfileStore.h"
#include "session/ProfileTransfer.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;
using Problem = ProfilePanelModel::NameProblem;
using Outcome = ProfileTransfer::ImportOutcome;

// Lets the two enums travel through QVariant, which is how QTest keeps table cells between
// addColumn and QFETCH. The macro belongs at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Problem)
Q_DECLARE_METATYPE(Outcome)

namespace {

// The device name that files must carry to be accepted by the connected rig: exportFileOf writes
// it by default, and any other name gives OtherDevice. Unconnected rigs load their profiles under
// it too.
const QString receiver = QStringLiteral("USB DONGLE");

// Builds a list of copies of the first default profile that differ just in name and active flag,
// so a test can tell them apart by name. Exactly one is active as long as `active` is a valid
// position; the default makes it the first.
QList<Profile> profilesNamed(const QStringList &names, int active = 0)
{
    QList<Profile> profiles;
    const Profile base = ProfileStore::defaultProfiles().constFirst();
    for (qsizetype i = 0; i < names.size(); ++i) {
        Profile profile = base;
        profile.setName(names.at(i));
        profile.setActive(i == active);
        profiles.append(profile);
    }
    return profiles;
}

// Lets one QCOMPARE check the number, the order and the names of the profiles together.
QStringList namesOf(const QList<Profile> &profiles)
{
    QStringList names;
    for (const Profile &profile : profiles)
        names << profile.name();
    return names;
}

// A snapshot of one toast, taken by value so that it stays valid after the service's rows change.
struct ShownToast
{
    QString title;
    QString description;
    QString status;
    int duration = 0;
    bool closable = false;
    int topMargin = 0;
};

// The toast at `row` of those open at the top; 0 is the newest, as top
// toasts are inserted first.
ShownToast toastAt(int row)
{
    // The service is one instance for the whole process, so toasts of an earlier test would show
    // up here if cleanup did not close them.
    const NotificationService *service = NotificationService::instance();
    // With no such row the result is a default ShownToast. Its empty title makes a title check
    // fail, while closable false and margin 0 alone could not tell it from a real toast.
    if (service->rowCount() <= row)
        return {};
    const QModelIndex index = service->index(row);
    return {index.data(NotificationService::TitleRole).toString(),
            index.data(NotificationService::DescriptionRole).toString(),
            index.data(NotificationService::StatusRole).toString(),
            index.data(NotificationService::DurationRole).toInt(),
            index.data(NotificationService::IsClosableRole).toBool(),
            index.data(NotificationService::TopMarginRole).toInt()};
}

// Gives the newest toast, or an empty ShownToast when none is open.
ShownToast lastToast()
{
    return toastAt(0);
}

// Reads the labels through the same row map a view gets, not from the store, so it also covers how
// the model names a link. The row must exist, as QList::at does not check it in release builds.
QStringList linkLabelsOf(const ProfilePanelModel &model, int row)
{
    return model.rows().at(row).toMap().value(QStringLiteral("links")).toStringList();
}

// A session with the model over it; connected to the simulated receiver
// when asked, so that it has a device name.
struct PanelRig
{
    // Fills the session's profile list before the model gets the session: connecting loads it for
    // the simulated receiver, otherwise initProfiles does it by name. A test that needs the model
    // to meet an empty session builds its own rig instead.
    explicit PanelRig(bool connect, const QString &lang = LanguageService::english)
        : rig(lang)
    {
        if (connect) {
            mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
            // Kept for the test to check, because QVERIFY only returns from the function it stands
            // in and would not stop the test from a constructor.
            connected = rig.connect();
        } else {
            rig.session->profile()->initProfiles(receiver);
        }
        model.setLanguage(&rig.i18n);
        model.setSession(rig.session.get());
    }

    ProfileStore &store() { return *rig.session->profile(); }
    // The saved profile list as raw bytes, so that a test can show that nothing was written by
    // comparing before and after. A missing entry reads as empty.
    QByteArray stored() const
    {
        return rig.storage.getItem(rig.session->profile()->storageKey()).value_or(QString()).toUtf8();
    }

    // Declared before the model on purpose: members are destroyed in reverse order, so the model
    // goes first, while the session and language service it points to still exist.
    SessionRig rig;
    // Stays null unless the rig was asked to connect, so only connected tests may spy on it.
    sim::MouseFirmware *mouse = nullptr;
    bool connected = false;
    ProfilePanelModel model;
};

// A desktop whose list of open applications comes when the test says.
class AnswerGate : public QObject
{
    Q_OBJECT

public:
    // Read when the gate opens, not when the question is asked, so a test may fill it in after
    // calling listOpenApplications.
    AppLinks answer;

signals:
    void opened();
};

// Suspends until the gate's signal, then hands out a copy of its answer. Each call waits on its
// own, so one signal releases every question still pending, and each gets the same answer. The
// gate must outlive the waiting coroutines.
QCoro::Task<AppLinks> answerWhenOpened(AnswerGate *gate)
{
    co_await qCoro(gate, &AnswerGate::opened);
    co_return AppLinks(gate->answer);
}

// The bytes of an export file for a default profile under the given name. Passing another
// deviceModel makes a file for a foreign device, and `active` sets the flag the file claims.
QByteArray exportFileOf(const QString &name, const QString &deviceModel = receiver, bool active = false)
{
    Profile profile = ProfileStore::defaultProfiles().constFirst();
    profile.setName(name);
    profile.setActive(active);
    return ProfileTransfer::exportFile(profile, deviceModel);
}

// Returns the path, or an empty string if the file could not be opened or fully written. The file
// is closed when the function returns, so the content is on disk before anyone reads it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

} // namespace

// QTest finds the private slots by name: initTestCase runs once before the tests, cleanup after
// each test function and after each table row.
class TestProfilePanelModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Moves the writable application locations of QStandardPaths to test folders, so a run
        // does not touch the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        // The desktop entries that name the open applications.
        qputenv("XDG_DATA_DIRS", DESKTOP_ENTRIES_FIXTURE "/system");
    }

    void cleanup()
    {
        // Many tests count the open toasts or expect none, so each has to start with an empty
        // service. cleanup also runs after a failed test.
        NotificationService::instance()->closeAll();
    }

    // The rows pin the rules and their limits for a new name; creationRules tries each against a
    // list that already holds "onboardConfig" and "Work".
    void creationRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Problem>("problem");

        QTest::newRow("empty") << "" << Problem::Blank;
        QTest::newRow("two spaces") << "  " << Problem::Blank;
        QTest::newRow("a tab only") << "\t" << Problem::Blank;
        // With the next row this fixes the limit: 20 is the longest name accepted, 21 is refused.
        QTest::newRow("21 characters") << QString(21, QLatin1Char('x')) << Problem::Length;
        QTest::newRow("20 characters") << QString(20, QLatin1Char('x')) << Problem::None;
        // Length is not counted in bytes: these 20 characters take 60 bytes in UTF-8 and still
        // pass.
        QTest::newRow("20 Chinese characters") << QString(20, QChar(0x914D)) << Problem::None;
        // An emoji takes two UTF-16 code units.
        QTest::newRow("ten emoji are 20 units") << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀") << Problem::None;
        // 11 emoji of two units each make 22, over the limit of 20, although a reader sees only 11
        // characters.
        QTest::newRow("eleven emoji are 22 units") << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀") << Problem::Length;
        QTest::newRow("colon") << "a:b" << Problem::SpecialCharacter;
        QTest::newRow("less than") << "a<b" << Problem::SpecialCharacter;
        QTest::newRow("greater than") << "a>b" << Problem::SpecialCharacter;
        QTest::newRow("double quote") << "a\"b" << Problem::SpecialCharacter;
        QTest::newRow("slash") << "a/b" << Problem::SpecialCharacter;
        QTest::newRow("backslash") << "a\\b" << Problem::SpecialCharacter;
        QTest::newRow("bar") << "a|b" << Problem::SpecialCharacter;
        QTest::newRow("question mark") << "a?" << Problem::SpecialCharacter;
        QTest::newRow("asterisk") << "*" << Problem::SpecialCharacter;
        QTest::newRow("control character") << QStringLiteral("a\u0001b") << Problem::SpecialCharacter;
        // U+007F is a control character in Unicode, so a check by character category would refuse
        // it. The rule has to let it through while refusing U+0001.
        QTest::newRow("delete is allowed") << QStringLiteral("a\u007Fb") << Problem::None;
        QTest::newRow("the onboard profile's stored name") << "onboardConfig" << Problem::SameName;
        QTest::newRow("an existing name") << "Work" << Problem::SameName;
        // Names are compared exactly, without folding case; the next row shows that they are not
        // trimmed either. Trimming matters just for the blank check, where two spaces count as
        // nothing.
        QTest::newRow("case counts") << "work" << Problem::None;
        QTest::newRow("surrounding spaces count") << " Work " << Problem::None;
        // The length rule comes before the character rule.
        QTest::newRow("too long with a colon") << QString(20, QLatin1Char('x')) + ":" << Problem::Length;
    }

    void creationRules()
    {
        QFETCH(QString, name);
        QFETCH(Problem, problem);
        // The rule is a static function of the name and the list, so the test needs neither a
        // session nor a language.
        QCOMPARE(ProfilePanelModel::creationProblem(name, profilesNamed({"onboardConfig", "Work"})), problem);
    }

    // Renaming is laxer than creating: blanks and special characters pass, and only the length and
    // a name held by another profile are refused. The positions refer to the list onboardConfig,
    // Work, Game in renameRules.
    void renameRules_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Problem>("problem");

        // The profile being renamed is left out of the comparison, so keeping the name is no
        // conflict.
        QTest::newRow("its own name") << 1 << "Work" << Problem::None;
        QTest::newRow("another profile's name") << 1 << "Game" << Problem::TakenByOther;
        QTest::newRow("the onboard name") << 2 << "onboardConfig" << Problem::TakenByOther;
        QTest::newRow("spaces only") << 1 << "   " << Problem::None;
        QTest::newRow("with a colon") << 1 << "a:b" << Problem::None;
        // An empty name falls under the length rule here, whereas creation reports it as Blank.
        QTest::newRow("empty") << 1 << "" << Problem::Length;
        QTest::newRow("21 characters") << 1 << QString(21, QLatin1Char('y')) << Problem::Length;
        QTest::newRow("case counts") << 1 << "game" << Problem::None;
    }

    void renameRules()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(Problem, problem);
        QCOMPARE(ProfilePanelModel::renameProblem(position, name, profilesNamed({"onboardConfig", "Work", "Game"})),
                 problem);
    }

    // Checks the text shown under the name field, where an empty text means the name is accepted.
    void messagesInTheLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        QTest::newRow("blank, English") << "en_US" << "  " << "The name cannot be left blank";
        QTest::newRow("colon, English") << "en_US" << "a:b" << "配置名称不能包含特殊字符";
        QTest::newRow("colon, Chinese") << "zh_CN" << "a:b" << "配置名称不能包含特殊字符";
        // Refused because the list that initProfiles loads already contains the onboard profile
        // under this stored name; "Work" in the last row is free for the same reason.
        QTest::newRow("exists, English") << "en_US" << "onboardConfig" << "The name already exists, please re-enter";
        QTest::newRow("exists, Chinese") << "zh_CN" << "onboardConfig" << "名称已存在，请重新输入";
        QTest::newRow("accepted") << "en_US" << "Work" << "";
    }

    void messagesInTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, name);
        QFETCH(QString, message);
        PanelRig panel(false, lang);
        QCOMPARE(panel.model.createMessage(name), message);
    }

    // A new profile takes its settings from the one being edited, not from the defaults. The test
    // marks Work with an unusual DPI value and looks for it in the copy.
    void createCopiesTheProfileSettingsGoTo()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({"onboardConfig", "Work"}, 1));
        // Setting changes go to Work, the active profile; the session follows it.
        MouseConfig config = *panel.store().profiles().at(1).defaultConfig();
        // A recognisable value to trace: if create copied the defaults or the first profile, the
        // check for 4321 below would fail.
        config.dpi1_value = 4321;
        QVERIFY(panel.store().updateActiveMouseConfig(config));
        QCOMPARE(panel.rig.session->profileIndex(), 1);

        // A refused name changes nothing and raises no toast; the reason is available from
        // createMessage instead.
        QVERIFY(!panel.model.create(QStringLiteral("a:b")));
        QCOMPARE(panel.store().count(), 2);
        QCOMPARE(NotificationService::instance()->rowCount(), 0);

        // The spaces around the name are kept as typed, in line with the rule that surrounding
        // spaces count.
        QVERIFY(panel.model.create(QStringLiteral(" Copy ")));
        QCOMPARE(namesOf(panel.store().profiles()), QStringList({"onboardConfig", "Work", " Copy "}));
        const Profile &copy = panel.store().profiles().at(2);
        // Creating does not switch profiles: the copy is inactive, Work stays active and the
        // session index stays at 1.
        QVERIFY(!copy.isActive());
        QCOMPARE(copy.defaultConfig()->dpi1_value.value_or(0), 4321);
        QVERIFY(panel.store().profiles().at(1).isActive());
        QCOMPARE(panel.rig.session->profileIndex(), 1);
        // Saved at once.
        QCOMPARE(StorageProbe::json(panel.rig.storage, panel.store().storageKey()).size(), 3u);

        const ShownToast toast = lastToast();
        QCOMPARE(toast.title, QStringLiteral("Configuration created successfully"));
        QCOMPARE(toast.status, QStringLiteral("success"));
        QCOMPARE(toast.duration, 3000);
        QVERIFY(toast.closable);
        // Creating and importing use a margin of 60 and a duration of 3000, while the success
        // toasts for renaming and deleting use 0 and 2000.
        QCOMPARE(toast.topMargin, 60);
    }

    // The copy follows no application: the profile it copies keeps its links.
    void createdProfileHasNoLinks()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({"onboardConfig", "Game"}));
        QVERIFY(panel.model.linkApplication(1, QStringLiteral("game-bin"), QStringLiteral("GameWindow")));
        // Points the session at Game, the profile that has a link, before the copy is made.
        panel.rig.session->setProfileIndex(1);

        QVERIFY(panel.model.create(QStringLiteral("Copy")));
        QCOMPARE(panel.store().count(), 3);
        QCOMPARE(linkLabelsOf(panel.model, 1), QStringList{QStringLiteral("game-bin")});
        QVERIFY(linkLabelsOf(panel.model, 2).isEmpty());
        // The key is left out of the saved profile altogether, not written as an empty list.
        QVERIFY(!StorageProbe::json(panel.rig.storage, panel.store().storageKey()).at(2).contains("appLinks"));
    }

    void renameAppliesItsRules()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({"onboardConfig", "Work", "Game"}));
        // Refused because the third profile is called Game.
        QVERIFY(!panel.model.rename(1, QStringLiteral("Game")));
        // "First" is free and short enough, but the profile at position 0 cannot be renamed at
        // all.
        QVERIFY(!panel.model.rename(0, QStringLiteral("First")));
        QCOMPARE(NotificationService::instance()->rowCount(), 0);
        // Creation would refuse the colon; renaming accepts it.
        QVERIFY(panel.model.rename(1, QStringLiteral("a:b")));
        QCOMPARE(panel.store().profiles().at(1).name(), QStringLiteral("a:b"));
        const ShownToast toast = lastToast();
        QCOMPARE(toast.title, QStringLiteral("Name modification successful"));
        QCOMPARE(toast.duration, 2000);
        QVERIFY(toast.closable);
        QCOMPARE(toast.topMargin, 0);
        // Position 1 has just taken "a:b", so position 2 may not. The expected message is this
        // literal text, not a sentence.
        QCOMPARE(panel.model.renameMessage(2, QStringLiteral("a:b")), QStringLiteral("IsHave"));
        QCOMPARE(panel.model.renameMessage(2, QString()),
                 QStringLiteral("Configuration name length should be 1-20 characters"));
    }

    // The session keeps a position, not a profile, so deleting a row in front of it has to move
    // the index. The rows cover a deletion on either side of it and the two refusals.
    void deleteKeepsProfileIndexOnTheSameProfile_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("profileIndex");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("indexAfter");
        QTest::addColumn<QStringList>("namesAfter");

        // P2 is in use at position 2; removing P1 shifts it to 1, so the index has to drop from 2
        // to 1.
        QTest::newRow("below the index") << 2 << 2 << 1 << true << 1 << QStringList{"P0", "P2", "P3"};
        QTest::newRow("above the index") << 2 << 2 << 3 << true << 2 << QStringList{"P0", "P1", "P2"};
        // Without the shift the index would stay at 3, past the end of the three profiles left.
        QTest::newRow("the last one active") << 3 << 3 << 2 << true << 2 << QStringList{"P0", "P1", "P3"};
        QTest::newRow("the active one") << 1 << 1 << 1 << false << 1 << QStringList{"P0", "P1", "P2", "P3"};
        // Position 0 is protected even when another profile is active.
        QTest::newRow("the first one") << 2 << 2 << 0 << false << 2 << QStringList{"P0", "P1", "P2", "P3"};
    }

    void deleteKeepsProfileIndexOnTheSameProfile()
    {
        QFETCH(int, active);
        QFETCH(int, profileIndex);
        QFETCH(int, deleted);
        QFETCH(bool, done);
        QFETCH(int, indexAfter);
        QFETCH(QStringList, namesAfter);

        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({"P0", "P1", "P2", "P3"}, active));
        panel.rig.session->setProfileIndex(profileIndex);
        // Remembered by name, so that the check afterwards proves the index still means the same
        // profile and not just a plausible number.
        const QString designated = panel.store().profiles().at(profileIndex).name();

        // Deleting takes two steps, as in the interface: requestDelete decides whether it is
        // allowed and tells the user if not, and deleteProfile does it. The short circuit keeps a
        // refused row from reaching the second step.
        const bool allowed = panel.model.requestDelete(deleted);
        QCOMPARE(allowed && panel.model.deleteProfile(deleted), done);
        QCOMPARE(namesOf(panel.store().profiles()), namesAfter);
        QCOMPARE(panel.rig.session->profileIndex(), indexAfter);
        QCOMPARE(panel.store().profiles().at(indexAfter).name(), designated);

        const ShownToast toast = lastToast();
        if (done) {
            QCOMPARE(toast.title, QStringLiteral("Deleted"));
            QCOMPARE(toast.duration, 2000);
            QCOMPARE(toast.topMargin, 0);
        } else if (deleted == active) {
            // Only the refusal for the active profile is explained to the user; the one for the
            // first profile, checked in the last branch, is silent.
            QCOMPARE(toast.title, QStringLiteral("Can't delete in-use configuration schemes"));
            QCOMPARE(toast.status, QStringLiteral("error"));
            QCOMPARE(toast.duration, 2000);
            QVERIFY(!toast.closable);
            QCOMPARE(toast.topMargin, 60);
        } else {
            QCOMPARE(NotificationService::instance()->rowCount(), 0);
        }
    }

    void onboardNamesCleaned_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("cleaned");

        QTest::newRow("English of an earlier version")
            << QStringList{"Onboard configuration", "Work"} << QStringList{"onboardConfig", "Work"};
        // The expected list is sized from onboardNames itself, so a language added there is
        // covered without touching this row.
        QTest::newRow("every language") << ProfilePanelModel::onboardNames
                                        << QStringList(ProfilePanelModel::onboardNames.size(), "onboardConfig");
        QTest::newRow("already the key") << QStringList{"onboardConfig"} << QStringList{"onboardConfig"};
        // A label is recognised only by an exact match: a different case or a leading space leaves
        // the name as the user's own.
        QTest::newRow("near misses stay")
            << QStringList{"onboard configuration", "Konfiguracja pokładowa", " 板载配置"}
            << QStringList{"onboard configuration", "Konfiguracja pokładowa", " 板载配置"};
    }

    void onboardNamesCleaned()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, cleaned);
        QCOMPARE(namesOf(ProfilePanelModel::withOnboardNamesCleaned(profilesNamed(names))), cleaned);
    }

    // Builds the session by hand, because the old name has to be in the store before the model
    // first sees it; PanelRig attaches its model too early for that.
    void storedOnboardNameIsCleanedWhenShown()
    {
        SessionRig rig;
        rig.session->profile()->initProfiles(receiver);
        rig.session->profile()->setProfiles(profilesNamed({"Onboard configuration", "Work"}));
        ProfilePanelModel model;
        model.setLanguage(&rig.i18n);
        model.setSession(rig.session.get());

        // Attaching the session is enough for the model to write the cleaned name back to storage.
        const Json stored = StorageProbe::json(rig.storage, rig.session->profile()->storageKey());
        QCOMPARE(StorageProbe::text(stored[0]["name"]), QStringLiteral("onboardConfig"));
        // A row carries two names: displayName is translated for the reader, name is the stored
        // key that the rules compare with.
        QCOMPARE(model.rows().at(0).toMap().value("displayName").toString(), QStringLiteral("Onboard configuration"));
        QCOMPARE(model.rows().at(0).toMap().value("name").toString(), QStringLiteral("onboardConfig"));

        // A language change cleans again and shows the names in the new language.
        rig.session->profile()->setProfiles(profilesNamed({"onboardConfig", "Work", "板载配置"}));
        rig.i18n.changeLanguage(LanguageService::chinese);
        // The third profile carried the Chinese label, so it is turned into the key as well.
        // Cleaning works name by name and does not make the results distinct.
        QCOMPARE(namesOf(rig.session->profile()->profiles()), QStringList({"onboardConfig", "Work", "onboardConfig"}));
        QCOMPARE(model.rows().at(0).toMap().value("displayName").toString(), QStringLiteral("板载配置"));
    }

    // The model may get its session before any device is known. It stays empty until a connection
    // supplies a device name, then loads the list without another setSession.
    void emptyListIsLoadedForTheDevice()
    {
        SessionRig rig;
        ProfilePanelModel model;
        model.setLanguage(&rig.i18n);
        model.setSession(rig.session.get());
        // No device yet: nothing to load.
        QCOMPARE(model.count(), 0);
        // Checks that the model did not save a list under the bare prefix, a key without a device
        // name, while none was known.
        QVERIFY(!rig.storage.getItem(ProfileStore::storageKeyPrefix).has_value());

        rig.addMouse(sim::SimulatedMousePreset::dongle());
        QVERIFY(rig.connect());
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.rows().at(0).toMap().value("active").toBool(), true);
    }

    // The rows also fix the order of the checks: readable JSON first, then the shape of an export
    // file, then the device, then the room left in the list.
    void importOutcomes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("profilesBefore");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");

        QTest::newRow("not JSON") << QByteArray("{deviceModel:") << 1 << Outcome::Unreadable << "Import fail"
                                  << "Fail type error";
        // JSON null parses without error but is reported like broken text, unlike the number in
        // the next row, which counts as a wrong kind of file.
        QTest::newRow("JSON null") << QByteArray("null") << 1 << Outcome::Unreadable << "Import fail"
                                   << "Fail type error";
        QTest::newRow("a number") << QByteArray("42") << 1 << Outcome::NotAnExportFile << "Error type" << "";
        QTest::newRow("an unrelated object") << QByteArray(R"({"name":"Work"})") << 1 << Outcome::NotAnExportFile
                                             << "Error type" << "";
        // An empty device name counts as a missing one, so the file is not treated as belonging to
        // another device.
        QTest::newRow("deviceModel empty") << QByteArray(R"({"deviceModel":"","profileData":{"name":"x"}})") << 1
                                           << Outcome::NotAnExportFile << "Error type" << "";
        QTest::newRow("another device") << exportFileOf("Work", "Pelmar Wired") << 1 << Outcome::OtherDevice
                                        << "Not applicable" << "";
        // Six profiles is the limit: with six present, the file is valid and for this device but
        // there is no room for it.
        QTest::newRow("a seventh profile") << exportFileOf("Work") << 6 << Outcome::ListFull << "Import fail"
                                           << "Max limit";
        QTest::newRow("another device beats a full list") << exportFileOf("Work", "Pelmar Wired") << 6
                                                          << Outcome::OtherDevice << "Not applicable" << "";
        QTest::newRow("imported") << exportFileOf("Work") << 1 << Outcome::Imported << "Import successful" << "";
    }

    void importOutcomes()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, profilesBefore);
        QFETCH(Outcome, outcome);
        QFETCH(QString, title);
        QFETCH(QString, description);

        // Has to be connected: the file's deviceModel is compared with the name of the connected
        // device.
        PanelRig panel(true);
        QVERIFY(panel.connected);
        QStringList names{"onboardConfig"};
        // Fills up to the wanted number: profilesBefore 6 gives onboardConfig and P1 to P5, while
        // 1 skips the loop.
        for (int i = 1; i < profilesBefore; ++i)
            names << QStringLiteral("P%1").arg(i);
        panel.store().setProfiles(profilesNamed(names));
        const QByteArray storedBefore = panel.stored();

        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("picked.json"), content);
        QVERIFY(!path.isEmpty());
        // The result is an optional because a file that cannot be read at all gives no outcome;
        // here every file is readable.
        QCOMPARE(panel.model.importFromPath(path), std::optional<Outcome>(outcome));

        const ShownToast toast = lastToast();
        QCOMPARE(toast.title, title);
        QCOMPARE(toast.description, description);
        QCOMPARE(toast.status, outcome == Outcome::Imported ? QStringLiteral("success") : QStringLiteral("error"));
        QCOMPARE(toast.duration, 3000);
        QVERIFY(toast.closable);
        QCOMPARE(toast.topMargin, 60);
        if (outcome == Outcome::Imported) {
            QCOMPARE(panel.store().count(), profilesBefore + 1);
        } else {
            QCOMPARE(panel.store().count(), profilesBefore);
            // Compares the saved bytes, so a refused import may not even rewrite the same list.
            QCOMPARE(panel.stored(), storedBefore);
        }
    }

    // "Work" and "Work(1)" are taken, so the import becomes "Work(2)", the first free number. The
    // file claims to be active, but the flag is dropped, or the list would have two active
    // profiles.
    void importMakesTheNameFreeAndInactive()
    {
        PanelRig panel(true);
        QVERIFY(panel.connected);
        panel.store().setProfiles(profilesNamed({"onboardConfig", "Work", "Work(1)"}));
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("work.json"), exportFileOf("Work", receiver, true));
        QCOMPARE(panel.model.importFromPath(path), std::optional<Outcome>(Outcome::Imported));
        QCOMPARE(namesOf(panel.store().profiles()), QStringList({"onboardConfig", "Work", "Work(1)", "Work(2)"}));
        QVERIFY(!panel.store().profiles().at(3).isActive());
        QVERIFY(panel.store().profiles().at(0).isActive());
        // Nothing is sent to the mouse and profileIndex stays.
        QCOMPARE(panel.rig.session->profileIndex(), 0);
    }

    // An imported profile's links move to it from the other profiles, and a
    // toast after the import's own says which.
    void importMovesItsLinksAndSaysWhich_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("en_US") << LanguageService::english << "Application links moved"
                               << "Now linked to “Game(1)” alone: game-bin, krita";
        QTest::newRow("zh_CN") << LanguageService::chinese << "应用程序关联已转移"
                               << "以下应用程序现在只关联到“Game(1)”：game-bin, krita";
    }

    // Game holds game-bin, and the onboard profile holds the window class Krita and editor. The
    // file brings game-bin, krita and browser, so the first two leave their old profiles, Krita
    // matching krita regardless of case. The toast leaves out browser, which nobody held, and
    // editor stays where it was.
    void importMovesItsLinksAndSaysWhich()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, description);
        PanelRig panel(true, lang);
        QVERIFY(panel.connected);
        panel.store().setProfiles(profilesNamed({"onboardConfig", "Game"}));
        QVERIFY(panel.model.linkApplication(1, QStringLiteral("game-bin"), QStringLiteral("GameWindow")));
        QVERIFY(panel.model.linkApplication(0, {}, QStringLiteral("Krita")));
        QVERIFY(panel.model.linkApplication(0, QStringLiteral("editor"), {}));
        // A copy, so giving it the links for the file leaves Game in the store unchanged.
        Profile exported = panel.store().profiles().at(1);
        exported.setAppLinks({{QStringLiteral("game-bin"), QStringLiteral("GameWindow")}, {{}, QStringLiteral("krita")},
                              {QStringLiteral("browser"), {}}});
        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("game.json"), ProfileTransfer::exportFile(exported, receiver));
        QVERIFY(!path.isEmpty());

        QCOMPARE(panel.model.importFromPath(path), std::optional<Outcome>(Outcome::Imported));
        QCOMPARE(linkLabelsOf(panel.model, 0), QStringList{QStringLiteral("editor")});
        QVERIFY(linkLabelsOf(panel.model, 1).isEmpty());
        // A link without an executable is labelled by its window class, as krita is here.
        QCOMPARE(linkLabelsOf(panel.model, 2),
                 (QStringList{QStringLiteral("game-bin"), QStringLiteral("krita"), QStringLiteral("browser")}));

        // The newest toast is at row 0, so the message about the links comes first and the
        // import's own success, raised earlier, is at row 1.
        const ShownToast moved = toastAt(0);
        QCOMPARE(moved.title, title);
        QCOMPARE(moved.description, description);
        QCOMPARE(moved.status, NotificationService::info);
        QVERIFY(moved.closable);
        QCOMPARE(toastAt(1).status, NotificationService::success);
        QCOMPARE(NotificationService::instance()->rowCount(), 2);
    }

    void emptyOrMissingFileImportsNothing()
    {
        PanelRig panel(true);
        QTemporaryDir dir;
        const QString empty = writeFile(dir, QStringLiteral("empty.json"), QByteArray());
        // An empty file is an outcome of its own and stays silent, unlike broken JSON, which
        // raises an error.
        QCOMPARE(panel.model.importFromPath(empty), std::optional<Outcome>(Outcome::NothingRead));
        QCOMPARE(NotificationService::instance()->rowCount(), 0);

        // No picked file: nothing at all.
        panel.model.importFile(QUrl());
        QCOMPARE(NotificationService::instance()->rowCount(), 0);

        // A file that cannot be read says why.
        const QString missing = dir.filePath(QStringLiteral("gone.json"));
        // No outcome at all tells a file that could not be read apart from one that was read and
        // found empty.
        QVERIFY(!panel.model.importFromPath(missing).has_value());
        const ShownToast toast = lastToast();
        QCOMPARE(toast.title, QStringLiteral("Import fail"));
        QVERIFY(toast.description.contains(QDir::toNativeSeparators(missing)));
        QCOMPARE(panel.store().count(), 1);
    }

    void exportWritesTheCompactFile()
    {
        PanelRig panel(true);
        QVERIFY(panel.connected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.json"));
        QVERIFY(panel.model.exportToPath(0, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Spelled out by hand rather than taken from exportFile, so that the order of the keys and
        // the absence of spaces are part of the check.
        const QByteArray expected = "{\"deviceModel\":\"USB DONGLE\",\"profileData\":"
                                    + QByteArray::fromStdString(panel.store().profiles().at(0).toJson().dump()) + "}";
        QCOMPARE(file.readAll(), expected);
        // A successful export is silent; only a failure raises a toast.
        QCOMPARE(NotificationService::instance()->rowCount(), 0);
        // The file is accepted back, under a free name.
        QCOMPARE(panel.model.importFromPath(path), std::optional<Outcome>(Outcome::Imported));
        QCOMPARE(panel.store().profiles().at(1).name(), QStringLiteral("onboardConfig(1)"));
    }

    // The dialog opens in the first of Downloads, Documents and the home
    // folder that exists, and lists the folder it names; nothing is created.
    void exportSuggestsTheNameInAnExistingFolder_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        const QStringList both{QStringLiteral("Downloads"), QStringLiteral("Documents")};
        // The suggested name is the translated display name, not the stored key onboardConfig.
        QTest::newRow("English, Downloads") << "en_US" << both << "Downloads" << "Onboard configuration.json";
        QTest::newRow("Chinese, Downloads") << "zh_CN" << both << "Downloads" << "板载配置.json";
        QTest::newRow("no Downloads: Documents") << "en_US" << QStringList{QStringLiteral("Documents")} << "Documents"
                                                 << "Onboard configuration.json";
        // The empty folder stands for the home folder itself, since QDir::filePath with an empty
        // name gives the directory's own path.
        QTest::newRow("neither: home") << "en_US" << QStringList{} << "" << "Onboard configuration.json";
    }

    void exportSuggestsTheNameInAnExistingFolder()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, existing);
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        QTemporaryDir home;
        for (const QString &name : existing)
            QVERIFY(QDir(home.path()).mkdir(name));
        // The folders are looked up through the environment, so the test points HOME and the
        // config folder at a temporary directory and puts the old values back afterwards.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        PanelRig panel(false, lang);
        // Both suggestions are taken while the temporary HOME is in force. There is no QVERIFY
        // until it is restored, because a failing one returns at once and would leave the later
        // tests with a deleted home.
        const QUrl suggested = panel.model.suggestedExportFile(0);
        const QUrl suggestedFolder = panel.model.suggestedExportFolder();
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);

        QVERIFY(suggested.isLocalFile());
        const QFileInfo info(suggested.toLocalFile());
        QCOMPARE(info.fileName(), fileName);
        const QString expected = QFileInfo(QDir(home.path()).filePath(folder)).absoluteFilePath();
        QCOMPARE(info.absolutePath(), expected);
        QCOMPARE(QFileInfo(suggestedFolder.toLocalFile()).absoluteFilePath(), expected);
        // Proves that looking for a folder did not create one: the home still has just the folders
        // made above. Hidden entries such as .config are not listed, as QDir::Hidden is not asked
        // for.
        QCOMPARE(QDir(home.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), existing.size());
    }

    void failedExportSaysWhy()
    {
        PanelRig panel(false);
        QTemporaryDir dir;
        // The parent folder does not exist, and the export must fail rather than create it.
        const QString path = dir.filePath(QStringLiteral("no-such-folder/out.json"));
        QVERIFY(!panel.model.exportToPath(0, path));
        QVERIFY(!QFile::exists(path));
        const ShownToast toast = lastToast();
        QCOMPARE(toast.title, QStringLiteral("Export failed"));
        QCOMPARE(toast.status, QStringLiteral("error"));
        QVERIFY(toast.description.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")));
        // The 2 is the length of ": ", so the text has to go on with a reason. Its wording is left
        // open because it depends on the system.
        QVERIFY(toast.description.size() > QDir::toNativeSeparators(path).size() + 2);

        // A file that exists is replaced whole or not at all.
        const QString existing = writeFile(dir, QStringLiteral("kept.json"), "old");
        // Takes away write permission on the folder, so no new file can be put in place of the old
        // one. Root is not bound by this and the export may then succeed, which is why the content
        // is checked only if it was refused.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool refused = !panel.model.exportToPath(0, existing);
        // Restored before any check can return early, or the temporary directory could not be
        // removed.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (refused) {
            QFile kept(existing);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("old"));
        }
    }

    void activationSendsButtonsThenSettings()
    {
        PanelRig panel(true);
        QVERIFY(panel.connected);
        QVERIFY(panel.model.create(QStringLiteral("Work")));
        // Starts after connecting and creating, so the frames counted are those of the activation
        // alone.
        QSignalSpy frames(panel.mouse, &sim::MouseFirmware::frameReceived);

        // The active profile is not sent again.
        panel.model.activate(0);
        QVERIFY(!panel.model.isBusy());
        QCOMPARE(frames.size(), 0);

        panel.model.activate(1);
        // Busy is set before activate returns, so the click that follows is already ignored.
        QVERIFY(panel.model.isBusy());
        // A click while busy does nothing.
        panel.model.activate(0);
        QTRY_VERIFY(!panel.model.isBusy());
        // The key table goes out before the settings. Exactly two frames also shows that the click
        // on profile 0 while busy sent nothing.
        QCOMPARE(commandCodes(frames), (QList<int>{sim::command::keyTableWrite, sim::command::settingsWrite}));
        QCOMPARE(panel.rig.session->profileIndex(), 1);
        QVERIFY(panel.store().profiles().at(1).isActive());
        QVERIFY(!panel.store().profiles().at(0).isActive());
    }

    // The switch still happens in the store and the session when no mouse can take the settings.
    // Busy must clear all the same, or later activations would be ignored.
    void activationWithoutMouseClearsBusy()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({"onboardConfig", "Work"}));
        panel.model.activate(1);
        QTRY_VERIFY(!panel.model.isBusy());
        QCOMPARE(panel.rig.session->profileIndex(), 1);
        QVERIFY(panel.store().profiles().at(1).isActive());
        QCOMPARE(NotificationService::instance()->rowCount(), 0);
    }

    // Five profiles leave room for one; after the sixth, canAdd turns false, the same limit that
    // makes an import report ListFull.
    void createAndImportOfferedBelowSix()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({"onboardConfig", "A", "B", "C", "D"}));
        QVERIFY(panel.model.canAdd());
        QVERIFY(panel.model.create(QStringLiteral("E")));
        QVERIFY(!panel.model.canAdd());
    }

    void applicationLinksFromTheRowMenu()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({QStringLiteral("onboardConfig"), QStringLiteral("Work")}));
        // Stands in for the desktop's window list. The setting is static and outlives this model,
        // so the test has to switch it off at its end. The lambda captures nothing, which matters
        // for a coroutine: captures live in the lambda object, not in the coroutine.
        ProfilePanelModel::setDesktop(true, []() -> QCoro::Task<AppLinks> {
            co_return AppLinks{{QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr")},
                               {QStringLiteral("blender"), QStringLiteral("Blender")}};
        });
        QVERIFY(panel.model.followsApplications());
        QTemporaryDir folder;
        const QString game = writeFile(folder, QStringLiteral("supertuxkart"), "#!/bin/sh\n");
        // Without the execute permission linkExecutable would refuse the file.
        QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QVERIFY(panel.model.linkApplication(1, QStringLiteral("blender"), QStringLiteral("Blender")));
        QVERIFY(panel.model.linkExecutable(1, QUrl::fromLocalFile(game)));
        QCOMPARE(panel.model.rows().at(1).toMap().value(QStringLiteral("links")).toStringList(),
                 (QStringList{QStringLiteral("blender"), QStringLiteral("supertuxkart")}));
        QVERIFY(panel.model.rows().at(0).toMap().value(QStringLiteral("links")).toStringList().isEmpty());
        QVERIFY(panel.stored().contains(R"("appLinks":[{"executable":"blender","windowClass":"Blender"})"));

        // Applications linked to this profile are not offered again; the
        // others come with the desktop entry's name and icon where there is one.
        panel.model.listOpenApplications(1);
        QTRY_VERIFY(!panel.model.isListingApplications());
        const QVariantList offered = panel.model.openApplications();
        // Blender is linked to profile 1 by now, so of the two open applications only Firefox is
        // left to offer.
        QCOMPARE(offered.size(), 1);
        const QVariantMap firefox = offered.at(0).toMap();
        QCOMPARE(firefox.value(QStringLiteral("executable")).toString(), QStringLiteral("firefox-esr"));
        // The name comes from a desktop entry in the fixture folder that initTestCase put into
        // XDG_DATA_DIRS.
        QCOMPARE(firefox.value(QStringLiteral("name")).toString(), QStringLiteral("Firefox ESR"));
        QCOMPARE(firefox.value(QStringLiteral("icon")).toString(), QStringLiteral("firefox-esr"));
        panel.model.listOpenApplications(0);
        QTRY_VERIFY(!panel.model.isListingApplications());
        // Profile 0 has no links, so both applications are offered, in the order the desktop gave
        // them.
        QCOMPARE(panel.model.openApplications().size(), 2);
        // No desktop entry: the name is what the link holds, and no icon.
        const QVariantMap blender = panel.model.openApplications().at(1).toMap();
        QCOMPARE(blender.value(QStringLiteral("name")).toString(), QStringLiteral("blender"));
        QCOMPARE(blender.value(QStringLiteral("icon")).toString(), QString());

        QVERIFY(panel.model.unlinkApplication(1, QStringLiteral("blender")));
        QCOMPARE(panel.model.rows().at(1).toMap().value(QStringLiteral("links")).toStringList(),
                 QStringList{QStringLiteral("supertuxkart")});
        // Nothing to link: refused, nothing stored.
        QVERIFY(!panel.model.linkApplication(1, QStringLiteral("  "), {}));
        // Row 7 does not exist; the call is refused instead of reaching past the two profiles.
        QVERIFY(!panel.model.linkApplication(7, QStringLiteral("game"), {}));

        ProfilePanelModel::setDesktop(false, {});
        QVERIFY(!panel.model.followsApplications());
        // With no desktop to ask, the call does not start a listing and empties the list, which
        // still held two applications from before.
        panel.model.listOpenApplications(1);
        QVERIFY(!panel.model.isListingApplications());
        QVERIFY(panel.model.openApplications().isEmpty());
    }

    // A program is its executable: others whose windows share its class, or
    // whose process the desktop does not give, are offered although it is
    // linked to the profile.
    void openApplicationsTellProgramsSharingAClassApart()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({QStringLiteral("onboardConfig"), QStringLiteral("Game")}));
        QVERIFY(panel.model.linkApplication(1, QStringLiteral("game-bin"), QStringLiteral("GameWindow")));
        ProfilePanelModel::setDesktop(true, []() -> QCoro::Task<AppLinks> {
            co_return AppLinks{{QStringLiteral("game-bin"), QStringLiteral("GameWindow")},
                               {{}, QStringLiteral("GameWindow")},
                               {QStringLiteral("other-bin"), QStringLiteral("GameWindow")}};
        });
        panel.model.listOpenApplications(1);
        QTRY_VERIFY(!panel.model.isListingApplications());
        QStringList offered;
        for (const QVariant &application : panel.model.openApplications()) {
            const QVariantMap map = application.toMap();
            // Joins both halves into one string so that a missing executable stays visible: it
            // reads "/GameWindow".
            offered << map.value(QStringLiteral("executable")).toString() + QLatin1Char('/')
                           + map.value(QStringLiteral("windowClass")).toString();
        }
        // Only game-bin with GameWindow is the linked program. The entry without an executable and
        // other-bin share the window class but are still offered.
        QCOMPARE(offered, (QStringList{QStringLiteral("/GameWindow"), QStringLiteral("other-bin/GameWindow")}));
        ProfilePanelModel::setDesktop(false, {});
    }

    // The compositor answers when it answers: the list shows what the last
    // question asked for, whatever came before.
    void openApplicationsArriveLater()
    {
        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({QStringLiteral("onboardConfig"), QStringLiteral("Work")}));
        QVERIFY(panel.model.linkApplication(0, QStringLiteral("blender"), {}));
        AnswerGate gate;
        // The lambda only passes the pointer on and is not a coroutine itself, so its reference to
        // the gate is used before anything suspends.
        ProfilePanelModel::setDesktop(true, [&gate] { return answerWhenOpened(&gate); });
        QSignalSpy changes(&panel.model, &ProfilePanelModel::openApplicationsChanged);

        // The first question stays open: the gate is shut, so the model has to report that it is
        // listing and show nothing.
        panel.model.listOpenApplications(0);
        QVERIFY(panel.model.isListingApplications());
        QVERIFY(panel.model.openApplications().isEmpty());
        // Asked again (for the other profile) before the answer.
        panel.model.listOpenApplications(1);
        gate.answer = AppLinks{{QStringLiteral("blender"), QStringLiteral("Blender")}};
        // Releases both waiting questions at once. The one for profile 0 is out of date and its
        // result must be thrown away: it would have hidden blender, which is linked there.
        emit gate.opened();
        QTRY_VERIFY(!panel.model.isListingApplications());
        // Blender is linked to profile 0, not to 1, so it is offered.
        QCOMPARE(panel.model.openApplications().size(), 1);
        QCOMPARE(panel.model.openApplications().at(0).toMap().value(QStringLiteral("label")).toString(),
                 QStringLiteral("blender"));
        // Each question and the one answer kept; the stale answer changed nothing.
        QCOMPARE(changes.size(), 3);
        // The installed function refers to the local gate, so it has to be replaced before the
        // gate goes out of scope.
        ProfilePanelModel::setDesktop(false, {});
    }

    void pickedExecutableFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("linked"); // the executable stored; empty: refused
        QTest::addColumn<QString>("toastTitle");
        QTest::newRow("executable file") << "game" << "game" << "";
        // A symbolic link is followed, so the stored name is that of the target, game, and not
        // game-launcher.
        QTest::newRow("link to an executable: the file it runs")
            << "game-launcher" << "game" << "";
        QTest::newRow("file that is not executable") << "notes.txt" << "" << "The chosen file is not an executable program";
        QTest::newRow("folder") << "folder" << "" << "The chosen file is not an executable program";
        QTest::newRow("missing file") << "gone" << "" << "The chosen file does not exist";
    }

    // Each row picks one entry from a folder holding a program, a link to it, a plain text file
    // and a subfolder; "gone" is deliberately not created.
    void pickedExecutableFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, linked);
        QFETCH(QString, toastTitle);

        PanelRig panel(false);
        panel.store().setProfiles(profilesNamed({QStringLiteral("onboardConfig"), QStringLiteral("Game")}));
        QTemporaryDir folder;
        const QString game = writeFile(folder, QStringLiteral("game"), "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(game, folder.filePath(QStringLiteral("game-launcher"))));
        QVERIFY(!writeFile(folder, QStringLiteral("notes.txt"), "text").isEmpty());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        const QByteArray before = panel.stored();

        const QString path = folder.filePath(file);
        // An empty `linked` means the row expects a refusal, so the expected result follows from
        // that column.
        QCOMPARE(panel.model.linkExecutable(1, QUrl::fromLocalFile(path)), !linked.isEmpty());
        const QStringList links = panel.model.rows().at(1).toMap().value(QStringLiteral("links")).toStringList();
        if (linked.isEmpty()) {
            QVERIFY(links.isEmpty());
            // A refused file leaves the saved list byte for byte as it was, and the toast names
            // the path that was picked.
            QCOMPARE(panel.stored(), before);
            const ShownToast toast = lastToast();
            QCOMPARE(toast.title, toastTitle);
            QCOMPARE(toast.description, QDir::toNativeSeparators(path));
            QCOMPARE(toast.status, NotificationService::error);
        } else {
            QCOMPARE(links, QStringList{linked});
            // A picked file tells nothing about its windows, so the link has the executable's name
            // without its folder and an empty window class.
            QVERIFY(panel.store().profiles().at(1).appLinks().contains(AppLink{linked, {}}));
            QVERIFY(panel.stored().contains(QStringLiteral(R"("appLinks":[{"executable":"%1","windowClass":""}])")
                                                .arg(linked).toUtf8()));
            QCOMPARE(NotificationService::instance()->rowCount(), 0);
        }
    }
};

// Supplies main with an application object and event loop, which the coroutines and QTRY_VERIFY
// rely on. The moc file is included below because classes with Q_OBJECT are defined in this source
// file and not in a header.
QTEST_MAIN(TestProfilePanelModel)
#include "tst_profilepanelmodel.moc"
