// pelmarctl's session commands, each run as its own process on the simulated
// mouse; profiles and the mouse's memory live in the test's data folder.
#include "CtlRun.h"

#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MouseMemoryFile.h"
#include "storage/KeyValueStore.h"

#include <QFileInfo>
#include <QProcess>

#include <array>

#include <sys/stat.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using namespace pelmar::sim;
using Run = pelmar::test::CtlRun;
using Json = nlohmann::ordered_json;

namespace {

// Passed on each run of the program below, together with the data folder that run() supplies, so
// that the mouse is the simulated one and its state is found again by the next process.
const QString simulate = QStringLiteral("--simulate");
// The traced frames arrive in the run's err text beside the error messages. Tests that want the
// messages alone filter for lines beginning "pelmarctl: ", and tests that want the frames go
// through firstWrite().
const QString trace = QStringLiteral("--trace");
const QString jsonOption = QStringLiteral("--json");

// Index of the first traced write of `command` (frame byte 2), or -1.
qsizetype firstWrite(const QStringList &traceLines, const char *command)
{
    // `command` has to be spelled as the trace spells it, as two lower-case hex digits. For "0f"
    // the prefix becomes "> 00 55 0f", which is the direction mark followed by frame bytes 0, 1
    // and 2. The comparison stops there, so the frame's payload plays no part in the match.
    const QString prefix = QStringLiteral("> 00 55 ") + QLatin1String(command);
    for (qsizetype i = 0; i < traceLines.size(); ++i) {
        if (traceLines.at(i).startsWith(prefix))
            return i;
    }
    // Callers use -1 as proof that nothing was sent. A caller that compares two positions must
    // first check that both are 0 or more, because -1 is less than any real index and a missing
    // write would pass for an early one.
    return -1;
}

// Records compare as their text, so the order of their members counts too.
QString text(const Json &json)
{
    // ordered_json keeps members in the order they were inserted, and dump() writes them in that
    // order. {"a":1,"b":2} and {"b":2,"a":1} therefore give different texts, and a record whose
    // members were reshuffled on the way through the store fails the comparison.
    return QString::fromStdString(json.dump());
}

QStringList languageOption(const QString &lang)
{
    // Option and value are two separate arguments. Returning them as a list lets callers join them
    // between the other options and the command name with +.
    return {QStringLiteral("--lang"), lang};
}

} // namespace

// Each test is a sequence of separate pelmarctl processes that share nothing but the files in
// m_data: the profile store and the simulated mouse's memory. What one command leaves there is
// what the next one finds, so the order of the run() calls is part of each test. Expected values
// are checked through later commands, or by opening those files directly with KeyValueStore and
// MouseMemoryFile. A slot whose name ends in _data supplies the rows for the slot of the same name
// without that ending.
class TestPelmarCtlSession : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and before each row of a test that has a _data
    // slot, so rows cannot see one another's profiles or mouse settings. If a check in here fails,
    // the test function is not run.
    void init();

    void statusInBothLanguages_data();
    void statusInBothLanguages();
    void statusAsJson();
    void profilesMarkTheActiveOne();
    void exportThenImportRoundTrip();
    void importKeepsUnknownMembers();
    void activateSendsButtonsBeforeSettings();
    void activatingTheActiveProfileSendsNothing();
    void eachCommandStoresIntoTheActiveProfile();
    void anActivationCutOffIsFinishedByTheNextCommand();
    void restoreFactorySendsSettingsThenButtons();
    void resetButtonRestoresOneButton();
    void usageErrorsExitTwo_data();
    void usageErrorsExitTwo();
    void badImportFileChangesNothing_data();
    void badImportFileChangesNothing();
    void exportReplacesOnlyRegularFiles_data();
    void exportReplacesOnlyRegularFiles();
    void activatingAnUnloadableProfileKeepsTheActiveOne();
    void importIntoAStoreThatCannotBeWrittenFails();
    void importsStartedTogetherBothArrive();
    void linkCommands();
    void importTakesItsLinksOffTheOtherProfiles();

private:
    // Fixes the data folder to m_data. Runs within one test therefore see the same store and the
    // same mouse, which is what lets a test link, activate or set something in one process and
    // read it in another.
    Run run(const QStringList &arguments) { return pelmar::test::runCtl(m_data.path(), arguments); }
    // Button names in stored profiles follow the language of the last run.
    Json profiles(const QString &lang = QStringLiteral("zh_CN"));
    QString deviceName();
    QString writeFile(const QString &name, const QByteArray &content);
    // Exports profile 0 and returns the export file's JSON.
    Json exportedOnboardProfile();
    // Reads the memory file directly, without starting the program, so looking at the mouse this
    // way does not store anything into a profile. The error text is dropped; callers check the
    // optional.
    std::optional<MouseMemory> memory() const;

    // Holds what the program itself keeps. Both folders live as long as the test object, not as
    // long as one test, which is why init() has to empty them.
    QTemporaryDir m_data;
    // Holds the files that the tests hand to the program or receive from it. They are kept apart
    // from m_data so that an export or an import file does not end up among the program's own
    // data.
    QTemporaryDir m_files;
};

void TestPelmarCtlSession::init()
{
    // Each case starts with a new mouse and nothing stored on the PC.
    for (QTemporaryDir *dir : {&m_data, &m_files}) {
        QDir folder(dir->path());
        // QDir::Files leaves out FIFOs and links whose target does not exist. A test that creates
        // one of these must remove it itself, or it would still be there in the next test.
        for (const QString &file : folder.entryList(QDir::Files))
            QVERIFY(folder.remove(file));
    }
}

Json TestPelmarCtlSession::profiles(const QString &lang)
{
    // This is a run of the program like any other and not a passive look at the store: it
    // connects, so it also takes the mouse's present settings into the active profile. A test that
    // calls it between two steps has to allow for that. The language is given explicitly because
    // it decides the button names in the returned records.
    const Run listed = run(QStringList{simulate, jsonOption} + languageOption(lang) + QStringList{QStringLiteral("profiles")});
    // A failed run gives a null value, which is neither an array nor of the expected size, so the
    // callers' checks on is_array() or size() catch it.
    if (listed.exitCode != 0)
        return Json();
    return listed.json();
}

QString TestPelmarCtlSession::deviceName()
{
    const Run status = run({simulate, jsonOption, QStringLiteral("status")});
    // An empty name stands for a failed run. The name matters beyond display: it is the
    // "deviceModel" that an import file must carry, and it ends the keys under which the profile
    // list and the unsent mark are stored.
    if (status.exitCode != 0)
        return {};
    return QString::fromStdString(status.json()["deviceName"].get<std::string>());
}

QString TestPelmarCtlSession::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    // A short write counts as a failure, and the empty path reports it to the caller. Empty
    // content is fine, since 0 bytes written equals a size of 0. The file is flushed and closed
    // when `file` goes out of scope on return, before the caller can pass the path to another
    // process.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return {};
    return path;
}

Json TestPelmarCtlSession::exportedOnboardProfile()
{
    // The name is fixed, and several tests rely on it: they call this function for the file it
    // leaves behind and then import onboard.json from m_files. A second call within a test exports
    // to the same path again.
    const QString path = m_files.filePath(QStringLiteral("onboard.json"));
    const Run exported = run({simulate, QStringLiteral("profile-export"), QStringLiteral("0"), path});
    QFile file(path);
    if (exported.exitCode != 0 || !file.open(QIODevice::ReadOnly))
        return Json();
    // With exceptions switched off, text that does not parse yields a discarded value instead of
    // throwing. Neither that nor the null value returned above is an object, so a single
    // is_object() check in the caller covers a failed run, an unreadable file and broken JSON.
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

std::optional<MouseMemory> TestPelmarCtlSession::memory() const
{
    QString error;
    return MouseMemoryFile(m_data.filePath(QStringLiteral("simulated-mouse-cable.json"))).load(&error);
}

void TestPelmarCtlSession::statusInBothLanguages_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("leftButton");
    QTest::addColumn<QString>("connection");
    QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("左键") << QStringLiteral("有线");
    QTest::newRow("en_US") << "en_US" << QStringLiteral("Left button") << QStringLiteral("Wired");
}

void TestPelmarCtlSession::statusInBothLanguages()
{
    QFETCH(QString, lang);
    QFETCH(QString, leftButton);
    QFETCH(QString, connection);

    const Run status = run(QStringList{simulate} + languageOption(lang) + QStringList{QStringLiteral("status")});
    QCOMPARE(status.exitCode, 0);
    QVERIFY2(status.err.isEmpty(), qPrintable(status.err));
    const QStringList lines = status.out.split(u'\n');
    // Whole lines are compared, spacing included. The labels "Connection:" and "Battery:" are the
    // same in both rows; what follows the language is the value after the first of them and the
    // name of the button.
    QVERIFY2(lines.contains(QStringLiteral("Connection: ") + connection), qPrintable(status.out));
    QVERIFY2(lines.contains(QStringLiteral("  0  %1  (32/1/0/0)").arg(leftButton)), qPrintable(status.out));
    QVERIFY(lines.contains(QStringLiteral("Battery: 100%")));
    // The five buttons the user can assign, nothing of the table beyond them.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^  \\d  "))).size(), 5);
}

void TestPelmarCtlSession::statusAsJson()
{
    const Run status = run({simulate, jsonOption, QStringLiteral("--lang"), QStringLiteral("en_US"), QStringLiteral("status")});
    QCOMPARE(status.exitCode, 0);
    const Json json = status.json();
    QVERIFY(!json["deviceName"].get<std::string>().empty());
    QCOMPARE(json["battery"].get<int>(), 100);
    QCOMPARE(json["mouseKeys"].size(), size_t(5));
    QCOMPARE(json["mouseKeys"][0]["label"].get<std::string>(), std::string("Left button"));
    QVERIFY(json["mouseConfigInfo"].is_object());
}

void TestPelmarCtlSession::profilesMarkTheActiveOne()
{
    const Run listed = run({simulate, QStringLiteral("--lang"), QStringLiteral("en_US"), QStringLiteral("profiles")});
    QCOMPARE(listed.exitCode, 0);
    // The exact output for a mouse that has just been met: one profile, number 0, already active
    // although nothing was imported or activated.
    QCOMPARE(listed.out, QStringLiteral("* 0  Onboard configuration\n"));

    const Json exported = exportedOnboardProfile();
    QVERIFY(exported.is_object());
    QCOMPARE(run({simulate, QStringLiteral("profile-import"), m_files.filePath(QStringLiteral("onboard.json"))}).exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("profile-activate"), QStringLiteral("1")}).exitCode, 0);

    const Run after = run({simulate, QStringLiteral("--lang"), QStringLiteral("zh_CN"), QStringLiteral("profiles")});
    QCOMPARE(after.exitCode, 0);
    // The onboard profile is shown under a translated name, while an imported one is shown under
    // its stored name. That stored name is "onboardConfig", which the onboard profile already has,
    // so the import adds "(1)". The star has moved to 1, and the unmarked line keeps two spaces in
    // its place so that the numbers line up.
    QCOMPARE(after.out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("  0  板载配置"), QStringLiteral("* 1  onboardConfig(1)")}));
}

void TestPelmarCtlSession::exportThenImportRoundTrip()
{
    const QString english = QStringLiteral("en_US");
    // The baseline is read in the same language as all later runs that are compared with it.
    // Button names are stored in the language of the last run, so mixing languages would make
    // equal profiles differ in text.
    const Json stored = profiles(english);
    QCOMPARE(stored.size(), size_t(1));

    // A folder gets the profile's shown name as file name.
    const Run toFolder = run({simulate, QStringLiteral("--lang"), QStringLiteral("en_US"), QStringLiteral("profile-export"),
                              QStringLiteral("0"), m_files.path()});
    QCOMPARE(toFolder.exitCode, 0);
    const QString path = m_files.filePath(QStringLiteral("Onboard configuration.json"));
    // The command prints the path it wrote. For a folder this is how the caller learns the file
    // name, which here comes from the English shown name and would differ under another language.
    QCOMPARE(toFolder.out.trimmed(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Json exported = Json::parse(file.readAll().toStdString());
    file.close();
    QCOMPARE(exported["deviceModel"].get<std::string>(), deviceName().toStdString());
    QCOMPARE(text(exported["profileData"]), text(stored[0]));

    const Run imported = run({simulate, QStringLiteral("--lang"), QStringLiteral("en_US"), QStringLiteral("profile-import"), path});
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.out.trimmed(), QStringLiteral("Import successful: onboardConfig(1)"));

    const Json after = profiles(english);
    QCOMPARE(after.size(), size_t(2));
    QCOMPARE(text(after[0]), text(stored[0]));
    // The copy may differ from the original in two members only. Assigning to a member that exists
    // keeps its position in an ordered object, so `expected` also fixes the order in which the
    // imported record must be stored.
    Json expected = stored[0];
    expected["name"] = "onboardConfig(1)";
    expected["active"] = false;
    QCOMPARE(text(after[1]), text(expected));
}

void TestPelmarCtlSession::importKeepsUnknownMembers()
{
    Json exported = exportedOnboardProfile();
    QVERIFY(exported.is_object());
    exported["exportedBy"] = "a later version";
    // A reference into `exported`, so the edits below change what is written to the file. They put
    // unknown members on three levels of the profile: in the record itself, in a button and in the
    // settings. The one at the top of the file lies outside profileData and is not looked for
    // afterwards.
    Json &data = exported["profileData"];
    data["name"] = "Mine";
    data["futureMember"] = {{"kept", true}};
    data["mouseKeys"][0]["futureKeyMember"] = 7;
    data["defaultConfig"]["future_setting"] = 3;
    const QString path = writeFile(QStringLiteral("future.json"), QByteArray::fromStdString(exported.dump()));
    QVERIFY(!path.isEmpty());

    QCOMPARE(run({simulate, QStringLiteral("profile-import"), path}).exitCode, 0);
    const Json after = profiles();
    QCOMPARE(after.size(), size_t(2));
    // The name needs no change here, unlike in the round trip: "Mine" is not taken, so the import
    // stores it without a number.
    Json expected = data;
    expected["active"] = false;
    QCOMPARE(text(after[1]), text(expected));
}

void TestPelmarCtlSession::activateSendsButtonsBeforeSettings()
{
    Json exported = exportedOnboardProfile();
    QVERIFY(exported.is_object());
    exported["profileData"]["name"] = "Fast";
    // Differs from the 800 that the mouse has from the factory, so reading 1234 back at the end
    // shows that the settings of this profile reached the mouse.
    exported["profileData"]["defaultConfig"]["dpi1_value"] = 1234;
    const QString path = writeFile(QStringLiteral("fast.json"), QByteArray::fromStdString(exported.dump()));
    QCOMPARE(run({simulate, QStringLiteral("profile-import"), path}).exitCode, 0);

    const Run activated = run({simulate, trace, QStringLiteral("profile-activate"), QStringLiteral("1")});
    QCOMPARE(activated.exitCode, 0);
    const QStringList lines = activated.errLines();
    const qsizetype buttons = firstWrite(lines, "09");
    const qsizetype settings = firstWrite(lines, "0f");
    // Both writes have to be present before their order means anything. With no button write at
    // all, `buttons` would be -1 and the comparison below would hold by accident.
    QVERIFY2(buttons >= 0 && settings >= 0, qPrintable(activated.err));
    QVERIFY2(buttons < settings, qPrintable(activated.err));

    const Json after = profiles();
    QCOMPARE(after[0]["active"].get<bool>(), false);
    QCOMPARE(after[1]["active"].get<bool>(), true);
    const Run settingsNow = run({simulate, jsonOption, QStringLiteral("settings")});
    QCOMPARE(settingsNow.json()["dpi1_value"].get<int>(), 1234);
}

// Every command that connects stores what the mouse holds into the profile
// the mouse holds, the active one, also when an earlier command activated it.
void TestPelmarCtlSession::eachCommandStoresIntoTheActiveProfile()
{
    Json exported = exportedOnboardProfile();
    QVERIFY(exported.is_object());
    exported["profileData"]["name"] = "Game";
    exported["profileData"]["defaultConfig"]["report_rate"] = 3;
    const QString path = writeFile(QStringLiteral("game.json"), QByteArray::fromStdString(exported.dump()));
    QCOMPARE(run({simulate, QStringLiteral("profile-import"), path}).exitCode, 0);

    // 250 Hz on the mouse; the next command that connects takes it into the
    // onboard profile, which is the active one.
    QCOMPARE(run({simulate, QStringLiteral("set"), QStringLiteral("report_rate=1")}).exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("status")}).exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("profile-activate"), QStringLiteral("1")}).exitCode, 0);
    QCOMPARE(run({simulate, jsonOption, QStringLiteral("settings")}).json()["report_rate"].get<int>(), 3);

    // Each of these connects again, and the profile is remembered across them.
    for (const QString &command : {QStringLiteral("status"), QStringLiteral("profiles"), QStringLiteral("macros")})
        QCOMPARE(run({simulate, command}).exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("set"), QStringLiteral("report_rate=0")}).exitCode, 0);
    const Json after = profiles();
    QCOMPARE(after[0]["defaultConfig"]["report_rate"].get<int>(), 1);
    QCOMPARE(after[1]["name"].get<std::string>(), std::string("Game"));
    QCOMPARE(after[1]["defaultConfig"]["report_rate"].get<int>(), 0);
    QVERIFY(after[1]["active"].get<bool>());
}

// A program whose activation of profile 1 was cut off (the mouse went away
// after the marks were stored) leaves profile 1 marked active and unsent,
// while the mouse still holds profile 0's settings. The next command that
// connects sends profile 1, and stores nothing of the mouse into either.
void TestPelmarCtlSession::anActivationCutOffIsFinishedByTheNextCommand()
{
    Json exported = exportedOnboardProfile();
    QVERIFY(exported.is_object());
    exported["profileData"]["name"] = "Game";
    exported["profileData"]["defaultConfig"]["report_rate"] = 0;
    const QString path = writeFile(QStringLiteral("game.json"), QByteArray::fromStdString(exported.dump()));
    QCOMPARE(run({simulate, QStringLiteral("profile-import"), path}).exitCode, 0);
    // The import did not activate anything, so the mouse still has 3 while profile 1 holds 0. The
    // two must differ, or the checks below could not tell a profile that was sent from one that
    // was overwritten.
    QCOMPARE(run({simulate, jsonOption, QStringLiteral("settings")}).json()["report_rate"].get<int>(), 3);

    const QString device = deviceName();
    QVERIFY(!device.isEmpty());
    {
        // The block ends the store object's life before the next process starts, so that process
        // works on the finished edit and not beside an open store.
        KeyValueStore storage(m_data.path());
        const QString listKey = QStringLiteral("ol_mouse_profiles_") + device;
        Json list = Json::parse(storage.getItem(listKey).value_or(QString()).toStdString());
        QCOMPARE(list.size(), size_t(2));
        // Both marks are changed in a single stored list, so that exactly one profile is active,
        // just as after a normal activation. What sets this state apart is the separate unsent
        // entry written below.
        list[0]["active"] = false;
        list[1]["active"] = true;
        QVERIFY(storage.setItem(listKey, QString::fromStdString(list.dump())));
        QVERIFY(storage.setItem(QStringLiteral("ol_mouse_profile_unsent_") + device, QStringLiteral("true")));
    }

    const Run status = run({simulate, QStringLiteral("status")});
    QCOMPARE(status.exitCode, 0);
    QCOMPARE(run({simulate, jsonOption, QStringLiteral("settings")}).json()["report_rate"].get<int>(), 0);
    const Json after = profiles();
    // These two values show the direction of the transfer. Had the command read the mouse before
    // sending, the 3 from the mouse would have been stored into profile 1, and its own 0 would be
    // lost.
    QCOMPARE(after[0]["defaultConfig"]["report_rate"].get<int>(), 3);
    QCOMPARE(after[1]["defaultConfig"]["report_rate"].get<int>(), 0);
    QVERIFY(after[1]["active"].get<bool>());
    // Sent once: the command after that reads the mouse into profile 1 again.
    QCOMPARE(run({simulate, QStringLiteral("set"), QStringLiteral("report_rate=2")}).exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("status")}).exitCode, 0);
    QCOMPARE(profiles()[1]["defaultConfig"]["report_rate"].get<int>(), 2);
    // The entry has to be gone, not merely changed. While it exists, a command sends the profile
    // instead of reading the mouse, and a setting changed on the mouse would not find its way into
    // the profile.
    QVERIFY(!KeyValueStore(m_data.path()).getItem(QStringLiteral("ol_mouse_profile_unsent_") + device));
}

void TestPelmarCtlSession::activatingTheActiveProfileSendsNothing()
{
    const Run activated = run({simulate, trace, QStringLiteral("profile-activate"), QStringLiteral("0")});
    QCOMPARE(activated.exitCode, 0);
    // Not an error: the exit code is 0 and the message goes to the normal output. The trace is
    // switched on to show that neither the button table nor the settings were written.
    QCOMPARE(activated.out.trimmed(), QStringLiteral("profile 0 is already active"));
    QCOMPARE(firstWrite(activated.errLines(), "09"), -1);
    QCOMPARE(firstWrite(activated.errLines(), "0f"), -1);
}

void TestPelmarCtlSession::restoreFactorySendsSettingsThenButtons()
{
    // This run does two jobs. It moves a setting away from its factory value, and it makes sure
    // the memory file exists before update() is called on it.
    QCOMPARE(run({simulate, QStringLiteral("set"), QStringLiteral("dpi1_value=1234")}).exitCode, 0);
    MouseMemory changed;
    QString error;
    QVERIFY(MouseMemoryFile(m_data.filePath(QStringLiteral("simulated-mouse-cable.json")))
                .update(changed, [](MouseMemory &m) { m.buttonTable[5] = char(8); }, &error));

    const Run restored = run({simulate, trace, QStringLiteral("restore-factory")});
    QCOMPARE(restored.exitCode, 0);
    const QStringList lines = restored.errLines();
    const qsizetype settings = firstWrite(lines, "0f");
    const qsizetype buttons = firstWrite(lines, "09");
    QVERIFY2(buttons >= 0 && settings >= 0, qPrintable(restored.err));
    // The opposite order to profile-activate, which sends the buttons first. Code shared between
    // the two commands must keep both orders.
    QVERIFY2(settings < buttons, qPrintable(restored.err));

    const auto stored = memory();
    QVERIFY(stored);
    // Compares the whole table and not just the byte changed above, so entries beyond the five
    // assignable buttons have to be back at their factory values too.
    QCOMPARE(stored->buttonTable, QByteArray(reinterpret_cast<const char *>(factoryButtonTable.data()), buttonTableSize));
    const Run settingsNow = run({simulate, jsonOption, QStringLiteral("settings")});
    QCOMPARE(settingsNow.json()["dpi1_value"].get<int>(), 800);
}

void TestPelmarCtlSession::resetButtonRestoresOneButton()
{
    // The mouse's memory file is made on first use.
    QCOMPARE(run({simulate, QStringLiteral("buttons")}).exitCode, 0);
    // Each button takes four bytes in the table, and code1 is the second of them, at 4 * button +
    // 1. That gives byte 5 for button 1 and byte 9 for button 2. Two buttons are changed so that
    // the test can tell a reset of one button from a reset of the table.
    MouseMemory changed;
    QString error;
    QVERIFY(MouseMemoryFile(m_data.filePath(QStringLiteral("simulated-mouse-cable.json")))
                .update(changed, [](MouseMemory &m) {
                    m.buttonTable[5] = char(8);  // button 1 plays "backward"
                    m.buttonTable[9] = char(16); // button 2 plays "forward"
                }, &error));

    const Run reset = run({simulate, trace, QStringLiteral("reset-button"), QStringLiteral("1")});
    QCOMPARE(reset.exitCode, 0);
    QVERIFY(firstWrite(reset.errLines(), "09") >= 0);

    const Run buttons = run({simulate, jsonOption, QStringLiteral("buttons")});
    QCOMPARE(buttons.exitCode, 0);
    QCOMPARE(buttons.json()[1]["code1"].get<int>(), 2);  // right button again
    QCOMPARE(buttons.json()[2]["code1"].get<int>(), 16); // left as it was
}

void TestPelmarCtlSession::usageErrorsExitTwo_data()
{
    // The messages are fragments to be found in the single error line, so its wording around them
    // may change. The rows start with one profile in the store, which is why the range in the
    // message for profile 3 reads "0 to 0".
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("status with an argument") << QStringList{QStringLiteral("status"), QStringLiteral("all")} << "no arguments";
    QTest::newRow("profiles with an argument") << QStringList{QStringLiteral("profiles"), QStringLiteral("0")} << "no arguments";
    QTest::newRow("macros with an argument") << QStringList{QStringLiteral("macros"), QStringLiteral("0")} << "no arguments";
    QTest::newRow("restore-factory with an argument") << QStringList{QStringLiteral("restore-factory"), QStringLiteral("now")}
                                                      << "no arguments";
    QTest::newRow("export without a file") << QStringList{QStringLiteral("profile-export"), QStringLiteral("0")}
                                           << "a profile number and a file or folder";
    QTest::newRow("export of a missing profile") << QStringList{QStringLiteral("profile-export"), QStringLiteral("3"),
                                                                QStringLiteral("/tmp")}
                                                 << "no profile 3; the device has profiles 0 to 0";
    QTest::newRow("import without a file") << QStringList{QStringLiteral("profile-import")} << "one file";
    // Reading this device never reaches an end, so the file has to be refused for its type before
    // its content is read.
    QTest::newRow("import of an endless device") << QStringList{QStringLiteral("profile-import"), QStringLiteral("/dev/zero")}
                                                 << "not a regular file";
    QTest::newRow("import of a folder") << QStringList{QStringLiteral("profile-import"), QStringLiteral("/")} << "folder";
    QTest::newRow("import of a missing file") << QStringList{QStringLiteral("profile-import"), QStringLiteral("/nonexistent.json")}
                                              << "cannot read /nonexistent.json";
    QTest::newRow("activate a word") << QStringList{QStringLiteral("profile-activate"), QStringLiteral("first")} << "no profile first";
    // The number starts with a dash like an option does, yet it must reach the command as its
    // argument and be reported as a profile number.
    QTest::newRow("activate a negative number") << QStringList{QStringLiteral("profile-activate"), QStringLiteral("-1")}
                                                << "no profile -1";
    QTest::newRow("link without an application") << QStringList{QStringLiteral("profile-link"), QStringLiteral("0")}
                                                 << "a profile number and an application";
    // A link is kept by file name, the part after the last slash: /opt/games/game-bin becomes
    // game-bin. Here nothing follows the last slash, so no name is left to link.
    QTest::newRow("link to a folder") << QStringList{QStringLiteral("profile-link"), QStringLiteral("0"), QStringLiteral("/opt/")}
                                      << "no executable file name";
    QTest::newRow("link of a missing profile") << QStringList{QStringLiteral("profile-link"), QStringLiteral("9"),
                                                              QStringLiteral("game")}
                                               << "no profile 9";
    QTest::newRow("unlink of an application not linked") << QStringList{QStringLiteral("profile-unlink"), QStringLiteral("0"),
                                                                        QStringLiteral("game")}
                                                         << "profile 0 is not linked to game";
    QTest::newRow("links with an argument") << QStringList{QStringLiteral("profile-links"), QStringLiteral("0")}
                                            << "no arguments";
    QTest::newRow("reset no button") << QStringList{QStringLiteral("reset-button")} << "from 0 to 4";
    // The mouse has five assignable buttons, 0 to 4, so this is the first number past the end; the
    // next row is the last one before the start.
    QTest::newRow("reset button 5") << QStringList{QStringLiteral("reset-button"), QStringLiteral("5")} << "from 0 to 4";
    QTest::newRow("reset button -1") << QStringList{QStringLiteral("reset-button"), QStringLiteral("-1")} << "from 0 to 4";
    QTest::newRow("reset two buttons") << QStringList{QStringLiteral("reset-button"), QStringLiteral("1"), QStringLiteral("2")}
                                       << "from 0 to 4";
}

void TestPelmarCtlSession::usageErrorsExitTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Json before = profiles();
    QVERIFY(before.is_array());
    const Run bad = run(QStringList{simulate, trace} + arguments);
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(bad.out.isEmpty());
    // The trace shares the error output, so the program's own messages are picked out by their
    // prefix. There must be exactly one: a bad command reports once and does not go on to a second
    // failure.
    const QStringList errors = bad.errLines().filter(QRegularExpression(QStringLiteral("^pelmarctl: ")));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(message), qPrintable(errors[0]));
    QCOMPARE(firstWrite(bad.errLines(), "09"), -1);
    QCOMPARE(firstWrite(bad.errLines(), "0f"), -1);
    // Compares names, marks, buttons and settings at once. Both lists are read with the same
    // default language, so the button names cannot differ for that reason.
    QCOMPARE(text(profiles()), text(before));
}

void TestPelmarCtlSession::badImportFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << "is empty; nothing imported";
    QTest::newRow("not JSON") << QByteArray("{\"deviceModel\": ") << "Import fail: Fail type error";
    QTest::newRow("null") << QByteArray("null") << "Import fail: Fail type error";
    QTest::newRow("not an export file") << QByteArray(R"({"name": "onboardConfig"})") << "Error type";
    QTest::newRow("another device") << QByteArray(R"({"deviceModel": "Another Mouse", "profileData": {"name": "x"}})")
                                    << "Not applicable";
    // Filled in with this mouse's name below.
    QTest::newRow("profile without buttons") << QByteArray(R"({"deviceModel": "%1", "profileData": {"name": "x", "defaultConfig": {}}})")
                                             << "Import fail: Fail type error";
    // %export stands for an export of the onboard profile.
    QTest::newRow("NUL and garbage after an export") << QByteArray("%export\0{\"x\":1}", 15)
                                                     << "Import fail: Fail type error";
    // The brackets are balanced and the text is well-formed JSON, so this is not a syntax row.
    // Code that walks the value recursively would go 50000 levels down; the expected result is the
    // ordinary refusal and exit code 2, not a crash.
    QTest::newRow("nested 50000 deep") << QByteArray(R"({"deviceModel": "%1", "profileData": )") + QByteArray(50000, '[')
                                              + QByteArray(50000, ']') + "}"
                                       << "Import fail: Fail type error";
    // A marker for the test body, which puts 70000 into a real export. Apart from this number the
    // file is a good one, so the refusal has to come from a check of the value and not of the
    // file's shape.
    QTest::newRow("a DPI the mouse cannot take") << QByteArray("%export-dpi70000")
                                                 << "Import fail: Fail type error";
}

void TestPelmarCtlSession::badImportFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    // Done before an export is inserted, so the replacement works on the row's own text and does
    // not touch the exported JSON. Rows without the placeholder pass through unchanged.
    content.replace("%1", deviceName().toUtf8());
    if (content.startsWith("%export")) {
        Json exported = exportedOnboardProfile();
        QVERIFY(exported.is_object());
        // The outer test matches this marker too, since it begins with the same letters. It is
        // shortened to "%export" after the edit; otherwise "-dpi70000" would stay behind the JSON,
        // and the row would be refused for trailing text and not for its DPI.
        if (content.startsWith("%export-dpi70000")) {
            exported["profileData"]["defaultConfig"]["dpi1_value"] = 70000;
            content.replace("%export-dpi70000", "%export");
        }
        // QByteArray carries its length, so the NUL in the row with garbage survives this and the
        // write to disk. That row gives its length as 15: 7 for "%export", 1 for the NUL and 7 for
        // {"x":1}. Without the length, the content would end at the NUL and the file would be a
        // good export.
        content.replace("%export", QByteArray::fromStdString(exported.dump()));
    }
    const QString path = writeFile(QStringLiteral("bad.json"), content);
    QVERIFY(!path.isEmpty());
    // Read in en_US because the import below runs in en_US. The button names then stay the same in
    // all three runs, and any difference in the text comes from the import.
    const Json before = profiles(QStringLiteral("en_US"));
    QVERIFY(before.is_array());

    const Run bad = run({simulate, trace, QStringLiteral("--lang"), QStringLiteral("en_US"), QStringLiteral("profile-import"), path});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY(bad.out.isEmpty());
    const QStringList errors = bad.errLines().filter(QRegularExpression(QStringLiteral("^pelmarctl: ")));
    QCOMPARE(errors.size(), 1);
    // The message has to name the file as well as the reason.
    QVERIFY2(errors[0].contains(path), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(message), qPrintable(errors[0]));
    QCOMPARE(firstWrite(bad.errLines(), "09"), -1);
    QCOMPARE(firstWrite(bad.errLines(), "0f"), -1);
    QCOMPARE(text(profiles(QStringLiteral("en_US"))), text(before));
}

void TestPelmarCtlSession::exportReplacesOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("a FIFO") << "fifo" << "not a regular file";
    QTest::newRow("a device node") << "/dev/null" << "not a regular file";
}

void TestPelmarCtlSession::exportReplacesOnlyRegularFiles()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    if (target == QLatin1String("fifo")) {
        target = m_files.filePath(QStringLiteral("pipe.json"));
        // Opening a FIFO for writing normally waits until someone opens it for reading. Nobody
        // does here, so the export must look at the type of the target before it opens it.
        QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
    }
    const Run exported = run({simulate, QStringLiteral("profile-export"), QStringLiteral("0"), target});
    // A target that cannot be written gives 1, whereas wrong arguments give 2 in
    // usageErrorsExitTwo().
    QCOMPARE(exported.exitCode, 1);
    QVERIFY2(exported.err.contains(message), qPrintable(exported.err));
    const QFileInfo after(target);
    QVERIFY(after.exists());
    QVERIFY(!after.isFile()); // still what it was, not replaced by a file
    // Removes only what this test made. The prefix check keeps the row with the device node away
    // from the removal, and the FIFO has to go here because init() does not list it.
    if (target.startsWith(m_files.path()))
        QVERIFY(QFile::remove(target));
}

void TestPelmarCtlSession::activatingAnUnloadableProfileKeepsTheActiveOne()
{
    Json list = profiles();
    QCOMPARE(list.size(), size_t(1));
    Json broken = list[0];
    broken["name"] = "Broken";
    broken["active"] = false;
    // The record stays valid JSON with a name and a mark, so it is still listed as profile 1. Only
    // an attempt to load it shows that the buttons are missing.
    broken.erase("mouseKeys");
    list.push_back(broken);
    {
        KeyValueStore store(m_data.path());
        QVERIFY(store.setItem(QStringLiteral("ol_mouse_profiles_") + deviceName(), QString::fromStdString(list.dump())));
    }

    const Run activated = run({simulate, trace, QStringLiteral("profile-activate"), QStringLiteral("1")});
    // The number is a valid one and the stored record is what fails, hence 1 and not the 2 of a
    // usage error.
    QCOMPARE(activated.exitCode, 1);
    QVERIFY2(activated.err.contains(QLatin1String("no usable buttons or settings")), qPrintable(activated.err));
    QCOMPARE(firstWrite(activated.errLines(), "09"), -1);
    QCOMPARE(firstWrite(activated.errLines(), "0f"), -1);
    const Json after = profiles();
    // The marks must move only after the profile has proved loadable. If they moved first, profile
    // 1 would now be active while the mouse still holds the settings of profile 0.
    QCOMPARE(after[0]["active"].get<bool>(), true);
    QCOMPARE(after[1]["active"].get<bool>(), false);
}

void TestPelmarCtlSession::importIntoAStoreThatCannotBeWrittenFails()
{
    const Json exported = exportedOnboardProfile();
    QVERIFY(exported.is_object());
    const QString file = writeFile(QStringLiteral("onboard.json"), QByteArray::fromStdString(exported.dump()));
    // The database is a link to a disk that is not there.
    const QString database = m_data.filePath(QLatin1String(KeyValueStore::fileName));
    // The earlier export run has already created the database. The pattern also removes files
    // beside it whose names begin the same way, so that nothing of the old store remains when the
    // link takes its place.
    for (const QString &name : QDir(m_data.path()).entryList({QStringLiteral("pelmar.db*")}, QDir::Files))
        QVERIFY(QFile::remove(m_data.filePath(name)));
    QVERIFY(QFile::link(m_data.filePath(QStringLiteral("unmounted/pelmar.db")), database));

    const Run imported = run({simulate, QStringLiteral("--lang"), QStringLiteral("en_US"), QStringLiteral("profile-import"), file});
    // Looked up before the link is removed, and the removal comes before the checks on the run. A
    // failing check leaves the function at once, and init() would not clear away a link with a
    // missing target.
    const bool linkKept = QFileInfo(database).isSymLink();
    QVERIFY(QFile::remove(database));
    QCOMPARE(imported.exitCode, 1);
    QVERIFY2(imported.err.contains(QLatin1String("cannot import")), qPrintable(imported.err));
    QVERIFY(imported.out.isEmpty());
    // The program must not help itself by putting a new database in place of the link; the stored
    // profiles would then be split between two places.
    QVERIFY(linkKept);
}

void TestPelmarCtlSession::importsStartedTogetherBothArrive()
{
    Json exported = exportedOnboardProfile();
    QVERIFY(exported.is_object());
    QStringList names;
    // Two rounds of two processes started at once; each must find the
    // other's profile when it stores its own.
    for (int round = 0; round < 2; ++round) {
        // QProcess is used directly because run() returns a finished run, which would put the two
        // imports one after the other. The environment set below points both processes at the same
        // data folder.
        std::array<QProcess, 2> processes;
        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("P%1%2").arg(round).arg(i);
            names.append(name);
            exported["profileData"]["name"] = name.toStdString();
            const QString file = writeFile(name + QStringLiteral(".json"), QByteArray::fromStdString(exported.dump()));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PELMAR_DATA_DIR"), m_data.path());
            env.insert(QStringLiteral("PELMAR_NO_REAL_HID"), QStringLiteral("1"));
            processes[i].setProcessEnvironment(env);
            processes[i].setArguments({simulate, QStringLiteral("profile-import"), file});
            processes[i].setProgram(QStringLiteral(PELMARCTL));
        }
        // Starting is a loop of its own, after all files and arguments are ready, so that the two
        // processes begin as close together as possible and their read and store steps can
        // overlap.
        for (QProcess &process : processes)
            process.start();
        for (QProcess &process : processes) {
            QVERIFY(process.waitForFinished(30000));
            QCOMPARE(process.exitCode(), 0);
        }
    }
    QStringList stored;
    for (const Json &profile : profiles())
        stored.append(QString::fromStdString(profile["name"].get<std::string>()));
    for (const QString &name : names)
        QVERIFY2(stored.contains(name), qPrintable(stored.join(u',')));
    // One onboard profile plus two rounds of two imports makes 5, with the names P00, P01, P10 and
    // P11. If one process stored a list it had read before the other's import, a name would be
    // missing; the exact count also rules out a profile stored twice.
    QCOMPARE(stored.size(), 5);
}

void TestPelmarCtlSession::linkCommands()
{
    // Called for the file it leaves in m_files, which the next line imports as profile 1.
    QVERIFY(exportedOnboardProfile().is_object());
    QCOMPARE(run({simulate, QStringLiteral("profile-import"), m_files.filePath(QStringLiteral("onboard.json"))}).exitCode, 0);
    const QStringList english = languageOption(QStringLiteral("en_US"));

    const Run linked = run({simulate, QStringLiteral("profile-link"), QStringLiteral("1"), QStringLiteral("/opt/games/game-bin")});
    QCOMPARE(linked.exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("profile-link"), QStringLiteral("1"), QStringLiteral("editor")}).exitCode, 0);
    Run listed = run(QStringList{simulate} + english + QStringList{QStringLiteral("profile-links")});
    QCOMPARE(listed.exitCode, 0);
    // The full path given to the first link is reduced to game-bin, the applications stand in the
    // order they were linked, and a dash marks a profile without any.
    QCOMPARE(listed.out, QStringLiteral("0  Onboard configuration: -\n1  onboardConfig(1): game-bin, editor\n"));

    Run asJson = run({simulate, jsonOption, QStringLiteral("profile-links")});
    QCOMPARE(asJson.exitCode, 0);
    // Here the onboard profile has its stored name, "onboardConfig", and not the translated one of
    // the text output, so scripts get the same name in either language. A profile without links
    // has an empty list instead of leaving the member out.
    QCOMPARE(text(asJson.json()),
             QStringLiteral(R"json([{"profile":0,"name":"onboardConfig","appLinks":[]},)json"
                            R"json({"profile":1,"name":"onboardConfig(1)","appLinks":[{"executable":"game-bin","windowClass":""},)json"
                            R"json({"executable":"editor","windowClass":""}]}])json"));
    // Stored after the profile's other members.
    const Json stored = profiles();
    // The last member of an ordered object is the one before end(). A link added to an existing
    // record must not shift the members that were there before.
    QCOMPARE(QString::fromStdString(std::prev(stored.at(1).end()).key()), QStringLiteral("appLinks"));

    // An application follows one profile: linking it to 0 takes it off 1.
    QCOMPARE(run({simulate, QStringLiteral("profile-link"), QStringLiteral("0"), QStringLiteral("game-bin")}).exitCode, 0);
    listed = run(QStringList{simulate} + english + QStringList{QStringLiteral("profile-links")});
    QCOMPARE(listed.out, QStringLiteral("0  Onboard configuration: game-bin\n1  onboardConfig(1): editor\n"));

    QCOMPARE(run({simulate, QStringLiteral("profile-unlink"), QStringLiteral("0"), QStringLiteral("game-bin")}).exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("profile-unlink"), QStringLiteral("1"), QStringLiteral("editor")}).exitCode, 0);
    listed = run(QStringList{simulate} + english + QStringList{QStringLiteral("profile-links")});
    QCOMPARE(listed.out, QStringLiteral("0  Onboard configuration: -\n1  onboardConfig(1): -\n"));
    // Without links, the records are as they were.
    QVERIFY(!profiles().at(1).contains("appLinks"));
}

void TestPelmarCtlSession::importTakesItsLinksOffTheOtherProfiles()
{
    const QStringList english = languageOption(QStringLiteral("en_US"));
    // The links are made before the export, so the exported file lists both applications. That
    // file is imported twice below and does not change with later unlink commands.
    QCOMPARE(run({simulate, QStringLiteral("profile-link"), QStringLiteral("0"), QStringLiteral("game-bin")}).exitCode, 0);
    QCOMPARE(run({simulate, QStringLiteral("profile-link"), QStringLiteral("0"), QStringLiteral("editor")}).exitCode, 0);
    QVERIFY(exportedOnboardProfile().is_object());
    const QString file = m_files.filePath(QStringLiteral("onboard.json"));

    // The copy takes the applications along; the line after the import's says which.
    const Run imported = run(QStringList{simulate} + english + QStringList{QStringLiteral("profile-import"), file});
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(imported.out, QStringLiteral("Import successful: onboardConfig(1)\n"
                                          "linked to onboardConfig(1) instead of another profile: game-bin, editor\n"));
    Run listed = run(QStringList{simulate} + english + QStringList{QStringLiteral("profile-links")});
    QCOMPARE(listed.out, QStringLiteral("0  Onboard configuration: -\n1  onboardConfig(1): game-bin, editor\n"));

    // Imported again, they move on to the newest copy.
    QCOMPARE(run({simulate, QStringLiteral("profile-unlink"), QStringLiteral("1"), QStringLiteral("editor")}).exitCode, 0);
    const Run again = run(QStringList{simulate} + english + QStringList{QStringLiteral("profile-import"), file});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QStringLiteral("Import successful: onboardConfig(2)\n"
                                       "linked to onboardConfig(2) instead of another profile: game-bin\n"));
    listed = run(QStringList{simulate} + english + QStringList{QStringLiteral("profile-links")});
    QCOMPARE(listed.out, QStringLiteral("0  Onboard configuration: -\n1  onboardConfig(1): -\n"
                                        "2  onboardConfig(2): game-bin, editor\n"));
}

// Generates main() with a QCoreApplication and no GUI, so the test runs without a display. The
// .moc file is included after it because a class with Q_OBJECT that is declared in a .cpp file
// needs its generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestPelmarCtlSession)
#include "tst_pelmarctlsession.moc"
