/*
 * Checks the list of macros that a MacroStore holds in memory and writes to the storage under the
 * name of the current device. Each slot gets a new temporary folder and storage, picks the device
 * with initMacro() and then changes the list through setMacroList(), changeMacro() or
 * deleteMacro(). Results are compared on both sides, in macroList() and in the stored JSON, since
 * the two have to agree after a change. Other slots put hand-written text in the entry before
 * loading, to fix what is read, what is set aside and what survives the next write. The last one
 * lets two stores over the same folder change the list in turn.
 */
#include "session/MacroStore.h"
#include "storage/KeyValueStore.h"

#include "StorageProbe.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;

namespace {

// The macro has no actions, which is enough where a test looks at names, types and positions.
MacroRecord macroNamed(const QString &name, int type = 2)
{
    MacroRecord macro;
    macro.name = name;
    macro.type = type;
    return macro;
}

// Keeps the order, so comparing two results checks the positions of the macros as well as their
// names.
QStringList namesOf(const QList<MacroRecord> &macros)
{
    QStringList names;
    for (const MacroRecord &macro : macros)
        names.append(macro.name);
    return names;
}

} // namespace

class TestMacroStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedUnderTheDeviceName();
    void loadReturnsTheStoredList();
    void nothingStoredKeepsTheCurrentList_data();
    void nothingStoredKeepsTheCurrentList();
    void unreadableEntryIsBackedUpAndTreatedAsMissing_data();
    void unreadableEntryIsBackedUpAndTreatedAsMissing();
    void deleteMovesLaterMacrosUp();
    void deletingTheOnlyMacroRemovesTheEntry();
    void changeMacroReturnsTheNewList();
    void checkNameIsExact_data();
    void checkNameIsExact();
    void storedRecordsKeepWhatTheyCarry();
    void eachStoredRecordIsReadOnItsOwn_data();
    void eachStoredRecordIsReadOnItsOwn();
    void changesOfTwoProcessesBothArrive();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir and so destroyed before it, which keeps the folder in place as long as
    // the storage exists, even without cleanup().
    std::unique_ptr<KeyValueStore> m_storage;
};

void TestMacroStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_storage = std::make_unique<KeyValueStore>(m_dir->path());
}

void TestMacroStore::cleanup()
{
    m_storage.reset();
    m_dir.reset();
}

void TestMacroStore::storedUnderTheDeviceName()
{
    MacroStore store(*m_storage);
    QVERIFY(store.initMacro(QStringLiteral("USB DONGLE")).isEmpty());
    // Choosing a device writes nothing. The entry appears with the first change of the list.
    QVERIFY(!m_storage->getItem(QStringLiteral("macro_USB DONGLE")));
    store.setMacroList({macroNamed(QStringLiteral("m1"))});
    const Json stored = StorageProbe::json(*m_storage, QStringLiteral("macro_USB DONGLE"));
    QCOMPARE(stored.size(), 1u);
    QCOMPARE(StorageProbe::text(stored[0]["name"]), QStringLiteral("m1"));
    // The ordered JSON type keeps members as they stand in the text, so this checks that name is
    // written first.
    QCOMPARE(QString::fromStdString(stored[0].begin().key()), QStringLiteral("name"));
}

void TestMacroStore::loadReturnsTheStoredList()
{
    QVERIFY(m_storage->setItem(QStringLiteral("macro_M"),
                       QStringLiteral(R"([{"name":"a","type":0,"actions":[]},{"name":"b","type":3,"actions":[]}])")));
    MacroStore store(*m_storage);
    // The spy is attached before the load, because a signal sent earlier would not be counted. One
    // load gives one signal, not one for each macro.
    QSignalSpy changed(&store, &MacroStore::macroListChanged);
    const QList<MacroRecord> loaded = store.initMacro(QStringLiteral("M"));
    QCOMPARE(namesOf(loaded), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(namesOf(store.macroList()), namesOf(loaded));
    QCOMPARE(store.macroList().at(1).type, 3);
    QCOMPARE(changed.size(), 1);
}

void TestMacroStore::nothingStoredKeepsTheCurrentList_data()
{
    // An absent entry and an entry holding the JSON text null must behave alike, so the column is
    // an optional: empty means that nothing is written.
    QTest::addColumn<std::optional<QString>>("entry");
    QTest::newRow("no entry") << std::optional<QString>();
    QTest::newRow("null") << std::optional<QString>(QStringLiteral("null"));
}

void TestMacroStore::nothingStoredKeepsTheCurrentList()
{
    QFETCH(std::optional<QString>, entry);
    if (entry)
        QVERIFY(m_storage->setItem(QStringLiteral("macro_second"), *entry));
    QVERIFY(m_storage->setItem(QStringLiteral("macro_first"), QStringLiteral(R"([{"name":"a","type":0,"actions":[]}])")));
    MacroStore store(*m_storage);
    store.initMacro(QStringLiteral("first"));

    // The return value and the current list differ here: initMacro() reports that nothing is
    // stored for the second device, while macroList() still holds "a" from the first.
    QVERIFY(store.initMacro(QStringLiteral("second")).isEmpty());
    QCOMPARE(namesOf(store.macroList()), QStringList{QStringLiteral("a")});

    // The next change saves the kept list under the second name.
    store.setMacroList([](const QList<MacroRecord> &list) { return list + QList<MacroRecord>{macroNamed(QStringLiteral("b"))}; });
    // The kept "a" and the new "b" make two records under the second name. The first device's
    // entry still has its one record, so the change went to the current name alone.
    QCOMPARE(StorageProbe::json(*m_storage, QStringLiteral("macro_second")).size(), 2u);
    QCOMPARE(StorageProbe::json(*m_storage, QStringLiteral("macro_first")).size(), 1u);
}

void TestMacroStore::unreadableEntryIsBackedUpAndTreatedAsMissing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("cut off") << R"([{"name":"a","ty)";
    QTest::newRow("an object") << R"({"name":"a"})";
    // The only record is bad here, so nothing readable is left and the load gives an empty list.
    QTest::newRow("a record with a list for a name") << R"([{"name":[1],"type":0,"actions":[]}])";
    // The brackets balance, so this is well-formed JSON of 100000 characters. Its depth is the
    // point: code that calls itself once per level would need 50000 nested calls.
    QTest::newRow("nested 50000 deep") << QString(50000, u'[') + QString(50000, u']');
}

void TestMacroStore::unreadableEntryIsBackedUpAndTreatedAsMissing()
{
    QFETCH(QString, text);
    QVERIFY(m_storage->setItem(QStringLiteral("macro_M"), text));
    MacroStore store(*m_storage);
    // Set up before the load that causes the warning; a load without the warning fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("macro_M is unreadable")));
    QVERIFY(store.initMacro(QStringLiteral("M")).isEmpty());
    const QStringList backups = StorageProbe::keysStartingWith(*m_storage, QStringLiteral("macro_M.unreadable-"));
    QCOMPARE(backups.size(), 1);
    // The backup has to be the stored text itself, character for character, not a rewritten form
    // of what could be parsed.
    QCOMPARE(m_storage->getItem(backups.at(0)), std::optional<QString>(text));
    // A second load finds nothing to back up again.
    QVERIFY(store.initMacro(QStringLiteral("M")).isEmpty());
    QCOMPARE(StorageProbe::keysStartingWith(*m_storage, QStringLiteral("macro_M.unreadable-")).size(), 1);
}

void TestMacroStore::deleteMovesLaterMacrosUp()
{
    MacroStore store(*m_storage);
    store.initMacro(QStringLiteral("M"));
    store.setMacroList({macroNamed(QStringLiteral("0")), macroNamed(QStringLiteral("1")), macroNamed(QStringLiteral("2"))});
    // Macros are addressed by position, so taking out number 1 of "0", "1", "2" makes "2" the new
    // number 1, in memory and in the stored list.
    store.deleteMacro(1);
    QCOMPARE(namesOf(store.macroList()), (QStringList{QStringLiteral("0"), QStringLiteral("2")}));
    QCOMPARE(StorageProbe::text(StorageProbe::json(*m_storage, QStringLiteral("macro_M"))[1]["name"]), QStringLiteral("2"));
}

void TestMacroStore::deletingTheOnlyMacroRemovesTheEntry()
{
    MacroStore store(*m_storage);
    store.initMacro(QStringLiteral("M"));
    store.setMacroList({macroNamed(QStringLiteral("only"))});
    store.deleteMacro(0);
    QVERIFY(store.macroList().isEmpty());
    // No empty list is written: the entry goes, and the deleted macro does
    // not come back at the next start.
    QCOMPARE(m_storage->getItem(QStringLiteral("macro_M")), std::nullopt);

    // A second store starts with no list of its own, so an empty result here means that the
    // storage holds nothing, and not that a list was merely cleared in memory.
    MacroStore reloaded(*m_storage);
    QVERIFY(reloaded.initMacro(QStringLiteral("M")).isEmpty());
    // After its entry has gone, the name must still accept a new list.
    QVERIFY(reloaded.setMacroList({macroNamed(QStringLiteral("again"))}));
    QCOMPARE(StorageProbe::text(StorageProbe::json(*m_storage, QStringLiteral("macro_M"))[0]["name"]), QStringLiteral("again"));
}

void TestMacroStore::changeMacroReturnsTheNewList()
{
    MacroStore store(*m_storage);
    store.initMacro(QStringLiteral("M"));
    store.setMacroList({macroNamed(QStringLiteral("a")), macroNamed(QStringLiteral("b"))});
    // The replacement takes the place of number 1 and brings its own type along, so "b" of type 2
    // becomes "c" of type 4 while "a" stays put.
    const QList<MacroRecord> changed = store.changeMacro(1, macroNamed(QStringLiteral("c"), 4));
    QCOMPARE(namesOf(changed), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(store.macroList().at(1).type, 4);
    QCOMPARE(StorageProbe::json(*m_storage, QStringLiteral("macro_M"))[1]["type"].get<int>(), 4);

    QSignalSpy spy(&store, &MacroStore::macroListChanged);
    // Number 2 is one past the end of a list of two. The call adds nothing, returns the list as it
    // was and sends no signal; the spy starts after the valid change, so it counts this call
    // alone.
    QCOMPARE(namesOf(store.changeMacro(2, macroNamed(QStringLiteral("x")))), namesOf(changed));
    QCOMPARE(spy.size(), 0);
}

void TestMacroStore::checkNameIsExact_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    // The comparison takes the whole name as it is: case and a trailing space make a different
    // name, and a prefix is no match.
    QTest::newRow("same") << "Reload" << true;
    QTest::newRow("other case") << "reload" << false;
    QTest::newRow("trailing space") << "Reload " << false;
    QTest::newRow("prefix") << "Rel" << false;
}

void TestMacroStore::checkNameIsExact()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    MacroStore store(*m_storage);
    // The list is set without initMacro() before it, so checkName() has to work when no device has
    // been chosen.
    store.setMacroList({macroNamed(QStringLiteral("Reload"))});
    QCOMPARE(store.checkName(name), exists);
}

void TestMacroStore::storedRecordsKeepWhatTheyCarry()
{
    // Holds what a careless rewrite could lose: a webCode that is the text "0", an empty webCode,
    // a delay and the member folder.
    const QString text = QStringLiteral(
        R"([{"name":"a","type":2,"actions":[{"id":"1","type":3,"webCode":"0","action":"mousedown"},)"
        R"({"id":"2","type":2,"webCode":"","action":"","delay":40}],"folder":"games"}])");
    QVERIFY(m_storage->setItem(QStringLiteral("macro_M"), text));
    MacroStore store(*m_storage);
    store.initMacro(QStringLiteral("M"));
    // Appending "b" makes the store write the whole list again, so the first record goes through
    // reading and writing although nobody edited it.
    store.setMacroList(store.macroList() + QList<MacroRecord>{macroNamed(QStringLiteral("b"))});
    const Json stored = StorageProbe::json(*m_storage, QStringLiteral("macro_M"));
    QCOMPARE(StorageProbe::text(stored[0]["folder"]), QStringLiteral("games"));
    QCOMPARE(StorageProbe::text(stored[0]["actions"][0]["webCode"]), QStringLiteral("0"));
    QCOMPARE(stored[0]["actions"][1]["delay"].get<int>(), 40);
}

void TestMacroStore::eachStoredRecordIsReadOnItsOwn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("setAside");
    // The records a and c are readable and stand around the bad one in the rows below, which shows
    // that reading goes on after a bad record.
    const QString a = QStringLiteral(R"({"name":"a","type":0,"actions":[{"id":"1","type":2,"action":"","delay":40}]})");
    const QString c = QStringLiteral(R"({"name":"c","type":2,"actions":[],"note":"kept"})");
    QTest::newRow("all readable") << "[" + a + "," + c + "]" << QStringList{"a", "c"} << false;
    // Numbers written as fractions do not make a record unreadable. A delay of 12.5 is read as 12,
    // and a webCode of 1.0 as the text "1".
    QTest::newRow("fractions are whole parts")
        << R"([{"name":"f","type":2.0,"actions":[{"id":"1","type":2,"action":"","delay":12.5},)"
           R"({"id":"2","type":3,"webCode":1.0,"action":"mousedown"}]}])"
        << QStringList{"f"} << false;
    QTest::newRow("a name that is a list") << "[" + a + R"(,{"name":[1],"type":0,"actions":[]},)" + c + "]"
                                           << QStringList{"a", "c"} << true;
    // With three records in the text and one of them bad, two names are expected and the entry is
    // set aside.
    QTest::newRow("a record that is a number") << "[" + a + ",7," + c + "]" << QStringList{"a", "c"} << true;
    QTest::newRow("an action that is text") << "[" + a + R"(,{"name":"b","type":0,"actions":["x"]},)" + c + "]"
                                            << QStringList{"a", "c"} << true;
}

void TestMacroStore::eachStoredRecordIsReadOnItsOwn()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(bool, setAside);
    QVERIFY(m_storage->setItem(QStringLiteral("macro_M"), text));
    MacroStore store(*m_storage);
    QCOMPARE(namesOf(store.initMacro(QStringLiteral("M"))), names);
    QCOMPARE(namesOf(store.macroList()), names);

    const QStringList backups = StorageProbe::keysStartingWith(*m_storage, QStringLiteral("macro_M.unreadable-"));
    QCOMPARE(backups.size(), setAside ? 1 : 0);
    if (setAside) {
        // Nothing is lost: the whole text is kept aside, and the entry holds
        // the records that were read, so the next load sets nothing aside.
        QVERIFY(Json::parse(m_storage->getItem(backups.at(0))->toStdString()) == Json::parse(text.toStdString()));
        // The entry has been rewritten without the bad record: three records went in, and two are
        // left.
        QCOMPARE(StorageProbe::json(*m_storage, QStringLiteral("macro_M")).size(), std::size_t(names.size()));
        MacroStore again(*m_storage);
        QCOMPARE(namesOf(again.initMacro(QStringLiteral("M"))), names);
        QCOMPARE(StorageProbe::keysStartingWith(*m_storage, QStringLiteral("macro_M.unreadable-")).size(), 1);
    }
    // Only the row with the fractions yields the name "f", so the converted numbers are checked
    // for that row.
    if (names == QStringList{QStringLiteral("f")}) {
        QCOMPARE(store.macroList().at(0).actions.at(0).delay, std::optional<qint64>(12));
        QCOMPARE(store.macroList().at(0).actions.at(1).webCodeText(), QStringLiteral("1"));
    }
}

void TestMacroStore::changesOfTwoProcessesBothArrive()
{
    // A second storage object over the same folder plays the other process. The two stores share
    // nothing in memory and meet only in the files.
    KeyValueStore otherStorage(m_dir->path());
    MacroStore here(*m_storage);
    MacroStore there(otherStorage);
    here.initMacro(QStringLiteral("M"));
    there.initMacro(QStringLiteral("M"));
    // Passes the change as a function of the list, so the store can apply it to what is stored at
    // that moment. The inner lambda holds its own copy of the name.
    const auto append = [](const QString &name) {
        return [name](const QList<MacroRecord> &list) { return list + QList<MacroRecord>{macroNamed(name)}; };
    };
    QVERIFY(here.setMacroList(append(QStringLiteral("a"))));
    QVERIFY(there.setMacroList(append(QStringLiteral("b"))));
    // When this store last loaded, the list was empty. It ends up with "a" as well because its
    // change was applied to the stored list and not to its own old one.
    QCOMPARE(namesOf(there.macroList()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // This store last saw only "a". Deleting number 0 from that list would leave nothing and lose
    // "b"; applied to the stored "a", "b" it leaves "b".
    QVERIFY(here.deleteMacro(0));
    QCOMPARE(namesOf(here.macroList()), QStringList{QStringLiteral("b")});
    QCOMPARE(StorageProbe::json(*m_storage, QStringLiteral("macro_M")).size(), 1u);
}

QTEST_GUILESS_MAIN(TestMacroStore)
#include "tst_macrostore.moc"
