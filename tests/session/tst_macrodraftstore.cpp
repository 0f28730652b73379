/*
 * Checks how a macro draft is kept, read back and removed in the key-value storage, with one entry
 * per device name. The slots work on a real storage in a temporary folder that is made anew for
 * every slot and data row, so no case sees another's entries. MacroDraftStore objects are built
 * over that shared storage, and their effect is checked through load() and by looking at the raw
 * entry. Some slots write the raw text first, to show what load() does with members it does not
 * know and with text it cannot read.
 */
#include "session/MacroDraftStore.h"
#include "storage/KeyValueStore.h"

#include "StorageProbe.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;

namespace {

const QString mouseName = QStringLiteral("USB DONGLE");
// The key is "macro_draft_" followed by the device name, spelled out here, so it has to change
// together with mouseName.
const QString draftKey = QStringLiteral("macro_draft_USB DONGLE");

// Without edits the draft is one for a macro not in the list yet. Its two actions press and
// release the same key under the distinct ids k-keydown and k-keyup.
MacroDraft draftOf(const QString &name, std::optional<MacroDraft::Edited> edits = {})
{
    MacroDraft draft;
    draft.macro.name = name;
    draft.macro.type = 3;
    for (const char *sense : {"keydown", "keyup"}) {
        MacroAction action;
        action.id = QStringLiteral("k-") + QLatin1String(sense);
        action.webCode = QStringLiteral("KeyQ");
        action.action = QLatin1String(sense);
        draft.macro.actions.append(action);
    }
    draft.edits = std::move(edits);
    return draft;
}

} // namespace

class TestMacroDraftStore : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_unique<KeyValueStore>(m_dir->path());
    }

    void cleanup()
    {
        // The storage works inside the folder, so it goes before QTemporaryDir deletes the folder.
        m_storage.reset();
        m_dir.reset();
    }

    void nothingStoredIsNoDraft()
    {
        QVERIFY(!MacroDraftStore(*m_storage, mouseName).load());
    }

    void keptDraftReadsBack_data()
    {
        QTest::addColumn<int>("editedNumber"); // -1: none
        QTest::newRow("a macro not in the list yet") << -1;
        QTest::newRow("a change of macro 4") << 4;
    }

    // In a new store over the same data folder, as after a restart.
    void keptDraftReadsBack()
    {
        QFETCH(int, editedNumber);
        std::optional<MacroDraft::Edited> edits;
        if (editedNumber >= 0)
            edits = MacroDraft::Edited{editedNumber, QStringLiteral("Burst")};
        const MacroDraft draft = draftOf(QStringLiteral("Reload"), edits);
        QVERIFY(MacroDraftStore(*m_storage, mouseName).keep(draft));
        // The first storage is gone before the second opens the folder, so the draft has to come
        // from the files and not from memory.
        m_storage.reset();
        m_storage = std::make_unique<KeyValueStore>(m_dir->path());
        const std::optional<MacroDraft> loaded = MacroDraftStore(*m_storage, mouseName).load();
        QVERIFY(loaded);
        QCOMPARE(*loaded, draft);
    }

    // The stored macros' record form: their members in their order, members
    // of other versions kept, the edit target last.
    void storedInTheMacroRecordForm()
    {
        const QString written = QStringLiteral(
            R"({"name":"Old","type":2,"actions":[{"id":"x","type":2,"action":"","delay":30,"curve":"ease"}],"colour":"red"})");
        QVERIFY(m_storage->setItem(draftKey, written));
        const MacroDraftStore drafts(*m_storage, mouseName);
        std::optional<MacroDraft> draft = drafts.load();
        QVERIFY(draft);
        QVERIFY(!draft->edits);
        draft->macro.name = QStringLiteral("New");
        // Number 0 is a real target, the first macro. Having no target is told by the empty
        // optional and not by 0.
        draft->edits = MacroDraft::Edited{0, QStringLiteral("Old")};
        QVERIFY(drafts.keep(*draft));
        // Comparing the text checks the order as well: the unknown members colour and curve stay
        // where they were, and draftOf follows colour.
        QCOMPARE(StorageProbe::text(StorageProbe::json(*m_storage, draftKey)),
                 QStringLiteral(R"({"name":"New","type":2,"actions":[{"id":"x","type":2,"action":"","delay":30,"curve":"ease"}],)"
                                R"("colour":"red","draftOf":{"number":0,"name":"Old"}})"));
        // A creation draft has no edit target.
        draft->edits.reset();
        QVERIFY(drafts.keep(*draft));
        QVERIFY(!StorageProbe::json(*m_storage, draftKey).contains("draftOf"));
        QCOMPARE(StorageProbe::text(drafts.load()->macro.unknownMembers), QStringLiteral(R"({"colour":"red"})"));
    }

    void onePerDeviceName()
    {
        QVERIFY(MacroDraftStore(*m_storage, mouseName).keep(draftOf(QStringLiteral("dongle's"))));
        QVERIFY(MacroDraftStore(*m_storage, QStringLiteral("Cable Mouse")).keep(draftOf(QStringLiteral("cable's"))));
        QCOMPARE(MacroDraftStore(*m_storage, mouseName).load()->macro.name, QStringLiteral("dongle's"));
        QVERIFY(MacroDraftStore(*m_storage, QStringLiteral("Cable Mouse")).remove());
        QVERIFY(!MacroDraftStore(*m_storage, QStringLiteral("Cable Mouse")).load());
        // Removing one device's draft must leave the other's in place.
        QVERIFY(MacroDraftStore(*m_storage, mouseName).load());
        // The draft never shows in the list of macros.
        QVERIFY(!m_storage->getItem(QStringLiteral("macro_USB DONGLE")));
    }

    void unreadableEntryIsKeptAside_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{\"name\":";
        QTest::newRow("a list") << R"([{"name":"a","type":2}])";
        QTest::newRow("an unreadable action") << R"({"name":"a","type":2,"actions":[{"delay":"soon"}]})";
        QTest::newRow("an edit target without its number") << R"({"name":"a","type":2,"draftOf":{"name":"a"}})";
        // Macro numbers start at 0, so a target of -1 makes the whole draft unreadable, just like
        // a missing number.
        QTest::newRow("a negative edit target") << R"({"name":"a","type":2,"draftOf":{"number":-1,"name":"a"}})";
    }

    void unreadableEntryIsKeptAside()
    {
        QFETCH(QString, text);
        QVERIFY(m_storage->setItem(draftKey, text));
        // The expected warning is announced before load() runs, and the test fails if it does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unreadable text of .* kept as")));
        QVERIFY(!MacroDraftStore(*m_storage, mouseName).load());
        // The entry is moved, not copied: the draft's key is empty afterwards, and a single key
        // with the suffix holds the text unchanged.
        QVERIFY(!m_storage->getItem(draftKey));
        const QStringList aside = StorageProbe::keysStartingWith(*m_storage, draftKey + QStringLiteral(".unreadable-"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(m_storage->getItem(aside.first()), text);
    }

    void removeEndsTheDraft()
    {
        const MacroDraftStore drafts(*m_storage, mouseName);
        QVERIFY(drafts.keep(draftOf(QStringLiteral("gone"))));
        QVERIFY(drafts.remove());
        QVERIFY(!drafts.load());
        // load() gives no draft for an unreadable entry either, so the key itself is looked up
        // too.
        QVERIFY(!m_storage->getItem(draftKey));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyValueStore> m_storage;
};

QTEST_GUILESS_MAIN(TestMacroDraftStore)
#include "tst_macrodraftstore.moc"
