/*
 * Checks that button tables, profiles and the mouse stay in step with the list of macros, since
 * buttons refer to a macro by its number. The first slots call the renumbering functions on plain
 * tables and profiles. The next ones build a SessionRig with a simulated mouse, change or delete
 * macros through the session, and compare the session, the stored profiles, the frames received
 * and the simulated memory. The last slots check the size limits of the macro memory. In the
 * tables a button entry is four numbers; one that starts with 112 refers to a macro, with the
 * macro's number second and its type last.
 */
#include "ButtonTableOf.h"
#include "SessionRig.h"

#include "device/link/MouseProtocol.h"
#include "keys/ChosenFunction.h"
#include "session/MacroRenumbering.h"
#include "session/MacroSync.h"

#include <QTest>

using namespace pelmar;
namespace command = pelmar::protocol::command;
using sim::SimulatedMousePreset;
using test::buttonTableOf;

namespace {

// A key without a text comes back as it is, so a wrong key shows up in a comparison as the key
// itself.
const Translate english = [](const QString &key) {
    static const QHash<QString, QString> texts{{"backward", "Backward"}, {"middleButton", "Middle Button"},
                                               {"rightButton", "Right Button"}, {"forward", "Forward"}};
    return texts.value(key, key);
};

// Gives a macro of two events, press and release of one key. The ids are built from the name, so
// macros with different names have different ids.
MacroRecord macro(const QString &name, int type, const QString &key = QStringLiteral("KeyA"))
{
    MacroRecord record;
    record.name = name;
    record.type = type;
    for (const char *sense : {"keydown", "keyup"}) {
        MacroAction action;
        action.id = name + QLatin1String(sense);
        action.type = MacroAction::Key;
        action.webCode = key;
        action.action = QLatin1String(sense);
        record.actions.append(action);
    }
    return record;
}

using Entry = std::array<int, 4>;

// Leaves out names and indexes, so tables can be compared by the four numbers alone.
QList<Entry> entriesOf(const ButtonTable &table)
{
    QList<Entry> entries;
    for (const ButtonAction &a : table)
        entries.append({a.type, a.code1, a.code2, a.code3});
    return entries;
}

// The first five entries of the mouse's own button table.
QList<Entry> firmwareEntries(const sim::MouseFirmware &firmware)
{
    const QByteArray table = firmware.buttonTable();
    QList<Entry> entries;
    for (int i = 0; i < protocol::assignableButtons; ++i) {
        // Reads byte k of entry i at i * keyEntrySize + k. The step through quint8 matters where
        // char is signed: a stored 240 would otherwise come out as -16.
        const auto byte = [&](int k) { return int(quint8(table.at(i * protocol::keyEntrySize + k))); };
        entries.append({byte(0), byte(1), byte(2), byte(3)});
    }
    return entries;
}

// Command bytes with runs of macro pieces folded into one entry.
QList<int> foldedCodes(const QSignalSpy &frames)
{
    // Writes that follow one another become one, while writes on either side of another command
    // stay apart: write, write, commit, table becomes write, commit, table. Tests using this do
    // not depend on how many pieces an upload takes.
    QList<int> folded;
    for (int code : commandCodes(frames)) {
        if (code == command::macroWrite && !folded.isEmpty() && folded.last() == command::macroWrite)
            continue;
        folded.append(code);
    }
    return folded;
}

} // namespace

// Lets Qt's meta-type system carry the type in the test data columns. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Entry)

class TestMacroSync : public QObject
{
    Q_OBJECT

private slots:
    void renumberTable_data()
    {
        QTest::addColumn<ButtonTable>("table");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QList<Entry>>("expected");

        // With macro 1 deleted, references to 2 and 3 become 1 and 2, and macro 0 keeps its
        // number. The last button referred to macro 1 itself and gets its own default action back.
        QTest::newRow("later references move down")
            << buttonTableOf({{32, 1, 0, 0}, {112, 0, 0, 2}, {112, 2, 0, 3}, {112, 3, 0, 0}, {112, 1, 0, 4}}) << 1
            << QList<Entry>{{32, 1, 0, 0}, {112, 0, 0, 2}, {112, 1, 0, 3}, {112, 2, 0, 0}, {32, 16, 0, 0}};
        QTest::newRow("deleting the last touches nothing before it")
            << buttonTableOf({{32, 1, 0, 0}, {112, 0, 0, 2}, {112, 1, 0, 3}, {32, 8, 0, 0}, {32, 16, 0, 0}}) << 2
            << QList<Entry>{{32, 1, 0, 0}, {112, 0, 0, 2}, {112, 1, 0, 3}, {32, 8, 0, 0}, {32, 16, 0, 0}};
        // A deleted macro gives the button its own default, so button 3 gets {32, 8, 0, 0}. In the
        // same pass the reference to macro 5 becomes 4.
        QTest::newRow("macro 0 on the backward button gives it back")
            << buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {112, 0, 0, 2}, {112, 5, 0, 2}}) << 0
            << QList<Entry>{{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {112, 4, 0, 2}};
        // The second number counts as a macro number only in a 112 entry. Lowering it in the
        // others would change what those buttons do.
        QTest::newRow("other actions with a code1 above are left alone")
            << buttonTableOf({{32, 1, 0, 0}, {16, 3, 41, 0}, {33, 85, 0, 0}, {48, 233, 0, 0}, {240, 1, 3, 0}}) << 0
            << QList<Entry>{{32, 1, 0, 0}, {16, 3, 41, 0}, {33, 85, 0, 0}, {48, 233, 0, 0}, {240, 1, 3, 0}};
    }

    void renumberTable()
    {
        QFETCH(ButtonTable, table);
        QFETCH(int, deleted);
        QFETCH(QList<Entry>, expected);
        QCOMPARE(entriesOf(renumberAfterMacroDeleted(table, deleted, english)), expected);
    }

    void givenBackButtonTakesTheTranslatedName()
    {
        ButtonTable table = buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {112, 0, 0, 2}, {32, 16, 0, 0}});
        // Gives the button the macro's name, so the test can tell whether the name is replaced
        // along with the action.
        table[3].keyName = QStringLiteral("Burst");
        const ButtonTable renumbered = renumberAfterMacroDeleted(table, 0, english);
        QCOMPARE(renumbered.at(3).keyName, QStringLiteral("Backward"));
        QCOMPARE(renumbered.at(3).index, 3);
    }

    void everyProfileIsRenumbered()
    {
        const ButtonTable first = buttonTableOf({{32, 1, 0, 0}, {112, 2, 0, 3}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}});
        const ButtonTable second = buttonTableOf({{32, 1, 0, 0}, {32, 2, 0, 0}, {112, 1, 0, 2}, {112, 3, 0, 0}, {32, 16, 0, 0}});
        // Differs from the first profile's own table on purpose: the result must show which of the
        // two was used.
        const ButtonTable live = buttonTableOf({{32, 1, 0, 0}, {112, 1, 0, 3}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}});
        MouseConfig config;
        const QList<Profile> profiles{Profile::create("a", true, first, config), Profile::create("b", false, second, config),
                                      Profile(nlohmann::ordered_json{{"name", "no buttons"}})};

        // Macro 1 is deleted and profile 0 is the current one. That profile takes the live table
        // as given, without another renumbering: its reference to macro 1 stays 1. So the caller
        // has to pass a live table that is already renumbered.
        const QList<Profile> renumbered = renumberProfilesAfterMacroDeleted(profiles, 1, 0, live, english);

        QCOMPARE(renumbered.size(), 3);
        QCOMPARE(entriesOf(*renumbered.at(0).mouseKeys()), entriesOf(live));
        // The second profile is worked out from its own table: the button on macro 1 returns to
        // its default, and the reference to 3 becomes 2.
        QCOMPARE(entriesOf(*renumbered.at(1).mouseKeys()),
                 (QList<Entry>{{32, 1, 0, 0}, {32, 2, 0, 0}, {32, 4, 0, 0}, {112, 2, 0, 0}, {32, 16, 0, 0}}));
        // A profile without a button table passes through unchanged and keeps its place in the
        // list.
        QCOMPARE(renumbered.at(2), profiles.at(2));
        QCOMPARE(renumbered.at(1).name(), QStringLiteral("b"));
    }

    // What reaches the wire, and in which order, for a changed list.
    void sendOrder_data()
    {
        // The enum travels through the data table as an int and is turned back in sendOrder().
        QTest::addColumn<int>("tableWrite");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("table between the first and second pieces")
            << int(TableWrite::DuringUpload)
            << QList<int>{command::macroWrite, command::keyTableWrite, command::macroWrite, command::macroCommit};
        QTest::newRow("table after the commit")
            << int(TableWrite::AfterUpload)
            << QList<int>{command::macroWrite, command::macroWrite, command::macroCommit, command::keyTableWrite};
    }

    void sendOrder()
    {
        QFETCH(int, tableWrite);
        QFETCH(QList<int>, codes);
        SessionRig rig;
        sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
        QVERIFY(rig.connect());
        ButtonTable live = rig.session->mouseKeys();
        // The reference is made with type 0 while the macro below has type 3, so the checks at the
        // end can see that sending brings the type up to date.
        live[2] = assignFunction(live[2], ChosenFunction::fromMacro("m", 0, 0));
        rig.session->setMouseKeys(live);
        const MacroList macros{macro("m", 3)};
        rig.session->macro()->setMacroList(macros);

        // Attached after connecting, so the frames of the connection itself are not counted.
        QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);
        // Blocks until the coroutine has finished, so the checks below see the completed upload.
        QCoro::waitFor(sendMacrosAndTable(*rig.session, macros, TableWrite(tableWrite)));

        QCOMPARE(commandCodes(frames), codes);
        // The reference took the macro's type everywhere.
        QCOMPARE(rig.session->mouseKeys().at(2).code3, 3);
        QCOMPARE(rig.session->profile()->profiles().at(rig.session->profileIndex()).mouseKeys()->at(2).code3, 3);
        // The mouse has the new type too, so the table was corrected before it was sent and not
        // merely in the session afterwards.
        QCOMPARE(firmwareEntries(*firmware).at(2), (Entry{112, 0, 0, 3}));
        QCOMPARE(firmware->macros().entries.at(0)->events.size(), 2);
        QVERIFY(firmware->protocolErrors().isEmpty());
    }

    void deleteRenumbersEverywhereAndUploads()
    {
        SessionRig rig;
        sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
        QVERIFY(rig.connect());
        const MacroList macros{macro("a", 2, "KeyA"), macro("b", 3, "KeyB"), macro("c", 0, "KeyC")};
        rig.session->macro()->setMacroList(macros);
        const ButtonTable live = buttonTableOf({{32, 1, 0, 0}, {112, 0, 0, 2}, {112, 2, 0, 0}, {112, 1, 0, 3}, {32, 16, 0, 0}});
        rig.session->setMouseKeys(live);
        ProfileStore &profiles = *rig.session->profile();
        // The current profile's table is set as well as the live one, because both are compared
        // after the deletion.
        profiles.updateMouseKeys(rig.session->profileIndex(), live);
        profiles.createProfile("other", 0);
        // The new profile is taken to be the last in the list. It refers to the same macros from
        // other buttons, so a copy of the live table would not pass for its result.
        const int other = profiles.count() - 1;
        profiles.updateMouseKeys(other, buttonTableOf({{32, 1, 0, 0}, {112, 2, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {112, 1, 0, 3}}));

        QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);
        QVERIFY(QCoro::waitFor(deleteMacroEverywhere(*rig.session, 1)));

        // Macro 1 is deleted: button 3 referred to it and returns to its default, button 2 follows
        // "c" from 2 to 1, and button 1 stays on macro 0.
        const QList<Entry> expectedLive{{32, 1, 0, 0}, {112, 0, 0, 2}, {112, 1, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}};
        QCOMPARE(rig.session->macro()->names(), (QStringList{"a", "c"}));
        QCOMPARE(entriesOf(rig.session->mouseKeys()), expectedLive);
        QCOMPARE(entriesOf(*profiles.profiles().at(rig.session->profileIndex()).mouseKeys()), expectedLive);
        QCOMPARE(entriesOf(*profiles.profiles().at(other).mouseKeys()),
                 (QList<Entry>{{32, 1, 0, 0}, {112, 1, 0, 0}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}}));
        // Stored, not only in memory.
        ProfileStore reloaded(rig.storage);
        // A new ProfileStore reads the profiles from the storage, so a change made in memory alone
        // would show as a difference.
        reloaded.initProfiles(rig.session->deviceName());
        QCOMPARE(entriesOf(*reloaded.profiles().at(other).mouseKeys()), entriesOf(*profiles.profiles().at(other).mouseKeys()));

        // The mouse: the new list, then the table.
        QCOMPARE(foldedCodes(frames), (QList<int>{command::macroWrite, command::macroCommit, command::keyTableWrite}));
        QCOMPARE(firmwareEntries(*firmware), expectedLive);
        const sim::MacroImage image = firmware->macros();
        QVERIFY(image.entries.at(1).has_value());
        QCOMPARE(image.entries.at(1)->events.at(0).code, 6); // KeyC, now macro 1
        // Place 2 held "c" before the deletion and must be empty now, or the mouse would keep a
        // macro that the list no longer has.
        QVERIFY(!image.entries.at(2).has_value());
    }

    void deleteOutsideTheListChangesNothing_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("negative") << -1;
        // Two macros have the numbers 0 and 1, so 2 is the first number outside.
        QTest::newRow("past the end") << 2;
    }

    void deleteOutsideTheListChangesNothing()
    {
        QFETCH(int, number);
        SessionRig rig;
        sim::MouseFirmware *firmware = rig.addMouse(SimulatedMousePreset::cable());
        QVERIFY(rig.connect());
        rig.session->macro()->setMacroList(MacroList{macro("a", 2), macro("b", 2)});
        QSignalSpy frames(firmware, &sim::MouseFirmware::frameReceived);
        // The refusal comes before anything is changed or sent: the result is false, both macros
        // stay and no frame goes out.
        QVERIFY(!QCoro::waitFor(deleteMacroEverywhere(*rig.session, number)));
        QCOMPARE(rig.session->macro()->count(), 2);
        QCOMPARE(frames.count(), 0);
    }

    void deleteWithoutMouseStillRenumbers()
    {
        // No mouse is added or connected, yet the deletion still succeeds: the list and the live
        // table are changed without one.
        SessionRig rig;
        rig.session->macro()->setMacroList(MacroList{macro("a", 2), macro("b", 4)});
        rig.session->setMouseKeys(buttonTableOf({{32, 1, 0, 0}, {112, 1, 0, 4}, {32, 4, 0, 0}, {32, 8, 0, 0}, {32, 16, 0, 0}}));
        QVERIFY(QCoro::waitFor(deleteMacroEverywhere(*rig.session, 0)));
        QCOMPARE(rig.session->mouseKeys().at(1).code1, 0);
        QCOMPARE(rig.session->macro()->names(), QStringList{"b"});
    }

    void memoryLimit_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("fits");
        // 68 bytes of table and empty record, then 4 bytes per event.
        QTest::newRow("495 events fill the bank") << 495 << true;
        // 68 + 4 * 495 is 2048 bytes and fits, while 68 + 4 * 496 is 2052 and does not.
        QTest::newRow("496 events do not fit") << 496 << false;
    }

    void memoryLimit()
    {
        QFETCH(int, events);
        QFETCH(bool, fits);
        MacroRecord big;
        big.name = "big";
        big.type = 2;
        for (int i = 0; i < events; ++i) {
            MacroAction action;
            action.id = QString::number(i);
            action.type = MacroAction::Key;
            action.webCode = QStringLiteral("KeyA");
            // Even positions press and odd ones release, so 495 events end on a press. That does
            // not matter here, since only the size is asked for.
            action.action = i % 2 ? "keyup" : "keydown";
            big.actions.append(action);
        }
        QCOMPARE(macroImageBytes({big}), 68 + 4 * events);
        QCOMPARE(fitsMacroMemory({big}), fits);
    }

    void moreThan32MacrosDoNotFit()
    {
        MacroList macros;
        // The 33 macros have 66 events, or 264 bytes, far fewer than the 1980 bytes of events
        // accepted above. What is tested is the number of macros: taking one away makes the list
        // fit.
        for (int i = 0; i < 33; ++i)
            macros.append(macro(QString::number(i), 2));
        QVERIFY(!fitsMacroMemory(macros));
        macros.removeLast();
        QVERIFY(fitsMacroMemory(macros));
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMacroSync)
#include "tst_macrosync.moc"
