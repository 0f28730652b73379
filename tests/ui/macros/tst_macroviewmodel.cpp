/*
 * Checks how macros are created, edited, saved, drafted and given to buttons, by driving the view
 * model and the tab model directly, without a window. Page joins a session, both models and
 * optionally a simulated mouse; the tests feed it editor records, call save() or exit(), then
 * compare the session's macro list, the notices and toasts, and the bytes the firmware holds.
 * Storing happens at once while sending to the mouse goes on afterwards, so tests that look at the
 * wire or the firmware wait first. NextVisit opens a second session over the same data to see
 * which unsaved work comes back. Toasts live in one service for the whole process and are closed
 * after each test.
 */
#include "../../session/SessionRig.h"
#include "ButtonTableOf.h"

#include "components/NotificationService.h"
#include "device/link/MouseProtocol.h"
#include "keys/ChosenFunction.h"
#include "macros/MacroTabModel.h"
#include "macros/MacroViewModel.h"
#include "session/JsonVariant.h"
#include "storage/KeyValueStore.h"

#include <QTest>

using namespace pelmar;
namespace command = pelmar::protocol::command;
using sim::SimulatedMousePreset;
using test::buttonTableOf;

namespace {

// A macro's actions as the editor hands them over: key down, delay, key up.
QVariantList keyPress(const QString &key, int delay = 50)
{
    // The three editor actions become two events on the mouse, because the delay is carried by the
    // key-down event: saveOrder() finds 2 events, the first with 50 ms. The ids derive from the
    // key alone, so two presses of one key share their ids.
    return {QVariantMap{{"id", key + "-down"}, {"type", 1}, {"webCode", key}, {"action", "keydown"}},
            QVariantMap{{"id", key + "-delay"}, {"type", 2}, {"action", ""}, {"delay", delay}},
            QVariantMap{{"id", key + "-up"}, {"type", 1}, {"webCode", key}, {"action", "keyup"}}};
}

// Builds the record to pass to takeEdited(), which takes a whole macro rather than a change.
// Without a type the macro keeps the one it has.
QVariantMap edited(const MacroViewModel &views, const QVariantList &actions, std::optional<int> type = {})
{
    // Starting from the working macro keeps its name and other fields; a map with actions alone
    // would lose them.
    QVariantMap changed = views.workingMacroMap();
    changed["actions"] = actions;
    if (type)
        changed["type"] = *type;
    return changed;
}

// Builds a macro of key-down and key-up pairs without delays, so 240 presses give 480 actions and
// 0 presses give an empty macro. The same arguments give an equal record, ids included, which lets
// tests compare the result with what a store or a view holds.
MacroRecord storedMacro(const QString &name, int type = 2, int keyPresses = 1)
{
    MacroRecord macro;
    macro.name = name;
    macro.type = type;
    for (int i = 0; i < keyPresses; ++i) {
        for (const char *sense : {"keydown", "keyup"}) {
            MacroAction action;
            action.id = QStringLiteral("%1-%2-%3").arg(name).arg(i).arg(QLatin1String(sense));
            action.type = MacroAction::Key;
            action.webCode = QStringLiteral("KeyA");
            action.action = QLatin1String(sense);
            macro.actions.append(action);
        }
    }
    return macro;
}

// Command bytes with runs of macro pieces folded into one entry.
QList<int> foldedCodes(const QSignalSpy &frames)
{
    // How many pieces a macro image takes is no concern of the order tests, so write, write,
    // table, write, commit becomes write, table, write, commit. Other commands are not folded: a
    // table sent twice in a row still shows up as two entries.
    QList<int> folded;
    for (int code : commandCodes(frames)) {
        if (code == command::macroWrite && !folded.isEmpty() && folded.last() == command::macroWrite)
            continue;
        folded.append(code);
    }
    return folded;
}

QStringList toastTitles()
{
    // The service is shared by the whole process, so a list compared here is exact only because
    // cleanup() empties it between tests.
    NotificationService *service = NotificationService::instance();
    QStringList titles;
    for (int row = 0; row < service->rowCount(); ++row)
        titles << service->data(service->index(row), NotificationService::TitleRole).toString();
    return titles;
}

// The four leading bytes of one button's entry as the mouse holds them. For a macro button these
// are 112, the macro's number, 0 and its play type, so {112, 1, 0, 3} plays macro 1 with type 3.
std::array<int, 4> firmwareEntry(const sim::MouseFirmware &firmware, int slot)
{
    // The cast through quint8 keeps bytes from 128 up positive where char is signed.
    const QByteArray table = firmware.buttonTable();
    const auto byte = [&](int k) { return int(quint8(table.at(slot * protocol::keyEntrySize + k))); };
    return {byte(0), byte(1), byte(2), byte(3)};
}

// A connected page: session, Macro tab and views.
struct Page
{
    // Declared first and so destroyed last: the tab and the views hold a pointer to the session
    // that the rig owns.
    SessionRig rig;
    // Stays null for a page made with connect false, so such tests must not touch it or call
    // unplug().
    sim::MouseFirmware *firmware = nullptr;
    MacroTabModel tab;
    MacroViewModel views;
    QStringList notices;

    // With connect false the session exists but has no mouse, which is enough for tests of pages,
    // names and storing. With a mouse, the connection is made before the models get the session.
    explicit Page(bool connect = true)
    {
        if (connect) {
            firmware = rig.addMouse(SimulatedMousePreset::cable());
            QVERIFY(rig.connect());
        }
        tab.setSession(rig.session.get());
        views.setSession(rig.session.get());
        QObject::connect(&views, &MacroViewModel::notice, &views, [this](const QString &text) { notices << text; });
    }

    // Creation view up to the editor.
    void createUpToEditor(const QString &name, int type)
    {
        // Walks through the naming and type pages in the order the view demands. It can be called
        // again on the same page, and then starts a new macro.
        views.openCreation();
        QVERIFY(views.enterName(name));
        views.chooseType(type);
        QCOMPARE(views.page(), MacroViewModel::Page::Editor);
    }

    bool waitForSync()
    {
        // Returns at once when no sync is running, so it may also follow a save that was refused.
        return QTest::qWaitFor([&] { return !views.syncing(); });
    }

    // The mouse goes, and the settings page with it: the page drops the
    // mouse and leaves without closing the view.
    void unplug()
    {
        // Neither exit() nor a save is called here, so any draft found afterwards was kept without
        // the user choosing anything.
        rig.backend.unplug(firmware);
        rig.session->disconnectMouse();
    }

    // The tests ask for the key after unplug(), so it relies on the session still giving the
    // device name once the mouse is gone.
    QString draftKey() const { return QStringLiteral("macro_draft_") + rig.session->deviceName(); }
};

// The settings page opened again for the mouse: a session and views of its
// own, over the same store or over a new one of the same data folder (the
// program started anew).
struct NextVisit
{
    // Must stay ahead of the session, which takes a reference to this store while the members are
    // initialised in the order of their declaration.
    std::unique_ptr<KeyValueStore> reopened;
    DeviceSession session;
    MacroViewModel views;

    // With restart, a second store is opened on the folder while the first still lives, so the new
    // session finds just what has already been written to disk. Without it, both visits share one
    // store object.
    NextVisit(SessionRig &rig, bool restart)
        : reopened(restart ? std::make_unique<KeyValueStore>(rig.dir.path()) : nullptr)
        , session(rig.registry, rig.link, reopened ? *reopened : rig.storage, rig.i18n)
    {
        // The views get the session before it connects, because a draft is brought back on
        // connecting: tests find the view closed before connect() and open after it.
        views.setSession(&session);
    }

    bool connect() { return QCoro::waitFor(session.connectMouse({DeviceSession::configInterfaceFilter})); }
};

// Macro memory with room for 14 more events: 1 + 480 events take 1992 bytes.
const MacroList nearlyFullMemory{storedMacro("small", 2, 0), storedMacro("big", 2, 240)};

// Presses of one key in a row, 3 actions and 2 events each. One press fits into nearlyFullMemory,
// while 8 presses make 16 events and do not.
QVariantList keyPresses(int count)
{
    QVariantList actions;
    for (int i = 0; i < count; ++i)
        actions += keyPress("KeyZ");
    return actions;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. The tests build their own Page, so they share nothing but the
// notification service.
class TestMacroViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, and after each row of one with data, also when
    // it failed, so toasts do not leak into the next comparison.
    void cleanup() { NotificationService::instance()->closeAll(); }

    // --- the creation view's pages and header
    void creationViewPages()
    {
        Page page(false);
        page.views.openCreation();
        QCOMPARE(page.views.mode(), MacroViewModel::Mode::Creating);
        QCOMPARE(page.views.page(), MacroViewModel::Page::Naming);
        QVERIFY(!page.views.headerShown());
        // The naming page refuses an empty name and stays where it is, unlike rename() in the
        // editor, which puts the default name in its place.
        QVERIFY(!page.views.enterName(QString()));
        QCOMPARE(page.views.page(), MacroViewModel::Page::Naming);
        QVERIFY(page.views.enterName("Burst"));
        QCOMPARE(page.views.page(), MacroViewModel::Page::Type);
        QVERIFY(!page.views.headerShown());
        page.views.chooseType(7); // not a play mode
        QCOMPARE(page.views.page(), MacroViewModel::Page::Type);
        page.views.chooseType(3);
        QCOMPARE(page.views.page(), MacroViewModel::Page::Editor);
        QVERIFY(page.views.headerShown());
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("as typed") << "Reload" << "Reload";
        QTest::newRow("empty takes the default") << "" << QStringLiteral("未命名");
        // The 25 letters a to y are cut after t, the 20th.
        QTest::newRow("cut at 20 characters") << "abcdefghijklmnopqrstuvwxy" << "abcdefghijklmnopqrst";
        // These 20 characters take 60 bytes in UTF-8, so the row fails if the limit is ever
        // counted in bytes.
        QTest::newRow("20 Chinese characters stay") << QString(20, QChar(0x5B8F)) << QString(20, QChar(0x5B8F));
    }

    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        Page page(false);
        page.createUpToEditor("first", 2);
        page.views.rename(typed);
        QCOMPARE(page.views.name(), name);
        // The map must agree with name(), since edited() copies it and hands it back: a stale name
        // there would undo the rename at the next change.
        QCOMPARE(page.views.workingMacroMap().value("name").toString(), name);
    }

    void nameExistsAsksTheStore()
    {
        Page page(false);
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("Reload")});
        QVERIFY(page.views.nameExists("Reload"));
        // Names are compared with their case, so "reload" is free while "Reload" is taken.
        QVERIFY(!page.views.nameExists("reload"));
    }

    // --- saves and what reaches the wire
    void saveOrder_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("listSize");
        const QList<int> tableBetweenPieces{command::macroWrite, command::keyTableWrite, command::macroWrite,
                                            command::macroCommit};
        // A save from the creation view sends the button table between the pieces of the macro
        // image, and a later save from the same view does so again. The list size stays 2 in both
        // rows: the later save replaces the new macro instead of adding a third.
        QTest::newRow("creation view, first save") << "create-first" << tableBetweenPieces << 2;
        QTest::newRow("creation view, later save") << "create-later" << tableBetweenPieces << 2;
        // The edit view commits the macro image first and sends the button table afterwards.
        QTest::newRow("edit view") << "edit" << QList<int>{command::macroWrite, command::macroCommit, command::keyTableWrite}
                                   << 1;
    }

    void saveOrder()
    {
        QFETCH(QString, view);
        QFETCH(QList<int>, codes);
        QFETCH(int, listSize);
        Page page;
        // Button 2 plays macro 0, whose type the save changes.
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("old", 2)});
        ButtonTable live = page.rig.session->mouseKeys();
        // Gives the save something to carry into the button table: when macro 0 changes its type
        // from 2 to 4, button 2 has to follow.
        live[2] = assignFunction(live[2], ChosenFunction::fromMacro("old", 0, 2));
        page.rig.session->setMouseKeys(live);

        if (view == "edit") {
            QVERIFY(page.views.openEdit(0));
            page.views.takeEdited(edited(page.views, keyPress("KeyB"), 4));
        } else {
            page.createUpToEditor("new", 3);
            page.views.takeEdited(edited(page.views, keyPress("KeyC")));
            if (view == "create-later") {
                QVERIFY(page.views.save());
                QVERIFY(page.waitForSync());
                page.views.takeEdited(edited(page.views, keyPress("KeyD")));
            }
        }

        // Made after the first save of the "create-later" row has finished, so the frames of that
        // save are not counted.
        QSignalSpy frames(page.firmware, &sim::MouseFirmware::frameReceived);
        // The spy must exist before save(), which returns while the sync is still running.
        QSignalSpy finished(&page.views, &MacroViewModel::syncFinished);
        QVERIFY(page.views.save());
        // The success notice and saved() come with storing the macro and do not wait for the
        // mouse, so they are checked before the sync ends.
        QCOMPARE(page.notices.last(), page.rig.i18n.t("saveSuccess"));
        QVERIFY(page.views.saved());
        QVERIFY(finished.wait());

        QCOMPARE(foldedCodes(frames), codes);
        const MacroList &stored = page.rig.session->macro()->macroList();
        QCOMPARE(stored.size(), listSize);
        // The store keeps the editor's 3 actions, delay included, while the image checked below
        // holds 2 events for the same macro.
        QCOMPARE(stored.last().actions.size(), 3);
        QCOMPARE(stored.last().actions.at(0).webCodeText(), view == "edit" ? "KeyB" : view == "create-later" ? "KeyD" : "KeyC");
        // The mouse holds the list's image and button 2 follows macro 0's type.
        const sim::MacroImage image = page.firmware->macros();
        QVERIFY(image.problems.isEmpty());
        QCOMPARE(image.entries.at(listSize - 1)->events.size(), 2);
        QCOMPARE(image.entries.at(listSize - 1)->events.at(0).delayMs, 50);
        // In the edit row the last byte turns from 2 to 4 along with macro 0. The creation rows
        // add macro 1 and leave macro 0 alone, so the entry keeps 2.
        QCOMPARE(firmwareEntry(*page.firmware, 2), (std::array<int, 4>{112, 0, 0, view == "edit" ? 4 : 2}));
        QVERIFY(page.firmware->protocolErrors().isEmpty());
    }

    void saveWithoutMouseStoresOnly()
    {
        Page page(false);
        page.createUpToEditor("offline", 0);
        page.views.takeEdited(edited(page.views, keyPress("KeyA")));
        // Without a mouse, save() still succeeds and no sync is started.
        QVERIFY(page.views.save());
        QVERIFY(!page.views.syncing());
        QCOMPARE(page.rig.session->macro()->names(), QStringList{"offline"});
        QCOMPARE(page.rig.session->macro()->macroList().first().type, 0);
    }

    void twoSavesInOneCreationViewLeaveOneMacro()
    {
        Page page;
        page.createUpToEditor("twice", 2);
        QSignalSpy frames(page.firmware, &sim::MouseFirmware::frameReceived);
        QVERIFY(page.views.save());
        QVERIFY(page.waitForSync());
        QVERIFY(page.views.save());
        QVERIFY(page.waitForSync());
        QCOMPARE(page.rig.session->macro()->names(), QStringList{"twice"});
        // The second save is sent and committed as well, although nothing changed in between.
        QCOMPARE(commandCodes(frames).count(command::macroCommit), 2);

        // A new creation view forgets the macro of the last one.
        page.createUpToEditor("another", 2);
        QVERIFY(page.views.save());
        QCOMPARE(page.rig.session->macro()->names(), (QStringList{"twice", "another"}));
    }

    // --- exit
    void exitPaths_data()
    {
        QTest::addColumn<QString>("state");   // how far the creation view got
        QTest::addColumn<QString>("choice");  // the exit dialog's button
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("open");
        // "Save and exit" on a page before the editor has no macro to store: it reports saveFail
        // and closes all the same. That differs from a save refused for lack of memory, which
        // leaves the view open.
        QTest::newRow("naming page, save and exit") << "naming" << "saveExit" << QStringList() << "saveFail" << false;
        QTest::newRow("type page, save and exit") << "type" << "saveExit" << QStringList() << "saveFail" << false;
        QTest::newRow("editor, save and exit") << "editor" << "saveExit" << QStringList{"m"} << "saveSuccess" << false;
        QTest::newRow("editor, exit directly") << "editor" << "directExit" << QStringList() << "" << false;
        QTest::newRow("editor, cancel") << "editor" << "cancel" << QStringList() << "" << true;
    }

    void exitPaths()
    {
        QFETCH(QString, state);
        QFETCH(QString, choice);
        QFETCH(QStringList, stored);
        QFETCH(QString, notice);
        QFETCH(bool, open);
        Page page(false);
        page.views.openCreation();
        if (state != "naming")
            page.views.enterName("m");
        if (state == "editor")
            page.views.chooseType(2);

        // exit() merely opens the dialog here; the view stays open until one of the dialog's
        // choices is made.
        page.views.exit();
        QVERIFY(page.views.exitDialogOpen());
        QVERIFY(page.views.isOpen());
        if (choice == "saveExit")
            page.views.saveAndExit();
        else if (choice == "directExit")
            page.views.exitDirectly();
        else
            page.views.cancelExit();

        QVERIFY(!page.views.exitDialogOpen());
        QCOMPARE(page.views.isOpen(), open);
        QCOMPARE(page.rig.session->macro()->names(), stored);
        // An empty expectation means that no notice was given at all; otherwise it is a text key,
        // looked up in the session's language.
        QCOMPARE(page.notices.isEmpty() ? QString() : page.notices.last(), notice.isEmpty() ? QString() : page.rig.i18n.t(notice));
    }

    void editExitAfterSaveDropsLaterChanges()
    {
        Page page(false);
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("keep", 2)});
        QVERIFY(page.views.openEdit(0));
        page.views.takeEdited(edited(page.views, keyPress("KeyQ")));
        QVERIFY(page.views.save());
        // A change made after a successful save, with no further attempt to save it. exit() then
        // closes without asking and the change is lost, so the store keeps the 3 actions of the
        // first press and not the 6 of both.
        page.views.takeEdited(edited(page.views, keyPress("KeyQ") + keyPress("KeyW")));
        page.views.exit();
        QVERIFY(!page.views.exitDialogOpen());
        QVERIFY(!page.views.isOpen());
        QCOMPARE(page.rig.session->macro()->macroList().first().actions.size(), 3);
    }

    // Escape and Exit both ask the view's exit(): it asks whenever a save
    // has not stored what the view holds, even after an earlier save did.
    void exitAsksAfterARefusedSave_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("saves"); // each a change and Save: "fits" or "too big"
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("storedActions"); // of the view's macro
        // The first save stores 3 actions and the refused one must leave them untouched, so the
        // expected count stays 3. In the rows with -1 the macro never got into the list.
        QTest::newRow("creation view, refused after a save") << "create" << QStringList{"fits", "too big"} << true << 3;
        QTest::newRow("edit view, refused after a save") << "edit" << QStringList{"fits", "too big"} << true << 3;
        QTest::newRow("creation view, refused first save") << "create" << QStringList{"too big"} << true << -1;
        QTest::newRow("creation view, never saved") << "create" << QStringList() << true << -1;
        QTest::newRow("creation view, saved") << "create" << QStringList{"fits"} << false << 3;
        QTest::newRow("edit view, saved") << "edit" << QStringList{"fits"} << false << 3;
    }

    void exitAsksAfterARefusedSave()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, saves);
        QFETCH(bool, asks);
        QFETCH(int, storedActions);
        Page page;
        page.rig.session->macro()->setMacroList(nearlyFullMemory);
        if (view == "edit")
            QVERIFY(page.views.openEdit(0));
        else
            page.createUpToEditor("new", 2);
        page.views.takeEdited(edited(page.views, keyPresses(1)));
        for (const QString &save : saves) {
            // edited() replaces the actions, so the presses do not add up from one save to the
            // next: the macro holds either 3 actions or 24.
            page.views.takeEdited(edited(page.views, keyPresses(save == "fits" ? 1 : 8)));
            QCOMPARE(page.views.save(), save == "fits");
            QVERIFY(page.waitForSync());
        }

        page.views.exit();
        // An earlier successful save is not enough to close quietly: the refused one after it
        // makes the view ask again.
        QCOMPARE(page.views.exitDialogOpen(), asks);
        QCOMPARE(page.views.isOpen(), asks);
        if (asks) {
            // What the view holds is still there to save.
            QCOMPARE(page.views.workingMacroMap().value("actions").toList().size(), saves.isEmpty() ? 3 : 3 * 8);
            page.views.exitDirectly();
            QVERIFY(!page.views.isOpen());
        }
        const MacroList &stored = page.rig.session->macro()->macroList();
        // The edited macro is number 0. A created one is appended behind the two macros of
        // nearlyFullMemory and so gets number 2, which lies beyond the end of the list if it was
        // never stored.
        const int at = view == "edit" ? 0 : 2;
        QCOMPARE(at < stored.size() ? int(stored.at(at).actions.size()) : -1, storedActions);
    }

    // --- drafts: unsaved work the mouse took away with the page
    void unplugKeepsTheDraftForTheNextVisit_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<MacroViewModel::Mode>("reopenedAs"); // Closed: nothing was kept
        QTest::addColumn<int>("editedNumber");
        using Mode = MacroViewModel::Mode;
        QTest::newRow("creation view") << "create" << false << Mode::Creating << -1;
        QTest::newRow("creation view, program restarted") << "create" << true << Mode::Creating << -1;
        // Once saved, the new macro is number 1 behind "Burst", so its later change comes back as
        // an edit of that macro. Coming back as a creation would store it a second time.
        QTest::newRow("creation view saved once, changed since") << "created" << false << Mode::Editing << 1;
        QTest::newRow("edit view") << "edit" << false << Mode::Editing << 0;
        QTest::newRow("edit view, program restarted") << "edit" << true << Mode::Editing << 0;
        QTest::newRow("no view open") << "closed" << false << Mode::Closed << -1;
        // Rows that end in Closed have nothing to lose: no macro named yet, or no difference from
        // what is stored.
        QTest::newRow("creation view, nothing named yet") << "naming" << false << Mode::Closed << -1;
        QTest::newRow("creation view, saved") << "saved" << false << Mode::Closed << -1;
        QTest::newRow("edit view, unchanged") << "unchanged" << false << Mode::Closed << -1;
    }

    void unplugKeepsTheDraftForTheNextVisit()
    {
        QFETCH(QString, view);
        QFETCH(bool, restart);
        QFETCH(MacroViewModel::Mode, reopenedAs);
        QFETCH(int, editedNumber);
        Page page;
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("Burst", 2, 2)});
        if (view == "edit" || view == "unchanged") {
            QVERIFY(page.views.openEdit(0));
        } else if (view == "naming") {
            page.views.openCreation();
        } else if (view != "closed") {
            page.createUpToEditor("Combo", 3);
            if (view == "created" || view == "saved") {
                page.views.takeEdited(edited(page.views, keyPress("KeyC")));
                QVERIFY(page.views.save());
                QVERIFY(page.waitForSync());
            }
        }
        if (view == "edit")
            page.views.rename("Burst 2");
        if (view == "edit" || view == "create" || view == "created")
            page.views.takeEdited(edited(page.views, keyPress("KeyC") + keyPress("KeyD", 75), 4));
        // Both copies are taken before the mouse goes, since they are what the next visit has to
        // show again.
        const MacroRecord working = page.views.workingMacro();
        const MacroList stored = page.rig.session->macro()->macroList();

        page.unplug();
        const bool kept = reopenedAs != MacroViewModel::Mode::Closed;
        // A draft must be in the store exactly when the view held unsaved work, and keeping it
        // must not alter the macro list.
        QCOMPARE(bool(page.rig.storage.getItem(page.draftKey())), kept);
        QCOMPARE(page.rig.session->macro()->macroList(), stored);

        page.rig.backend.plug(page.firmware);
        NextVisit next(page.rig, restart);
        QVERIFY(!next.views.isOpen());
        QVERIFY(next.connect());
        QCOMPARE(next.views.mode(), reopenedAs);
        // Bringing a draft back opens the view but stores nothing; the list is still the one from
        // before.
        QCOMPARE(next.session.macro()->macroList(), stored);
        if (!kept) {
            QVERIFY(toastTitles().isEmpty());
            return;
        }
        QCOMPARE(next.views.editedNumber(), editedNumber);
        QCOMPARE(next.views.page(), MacroViewModel::Page::Editor);
        QCOMPARE(next.views.workingMacro(), working);
        // A restored draft counts as unsaved, which is why exit() asks about it below.
        QVERIFY(!next.views.saved());
        QCOMPARE(toastTitles(), QStringList{page.rig.i18n.plain("macroDraftRestored")});
        next.views.exit();
        QVERIFY(next.views.exitDialogOpen());
    }

    void draftEndsWhenSavedOrDiscarded_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("Save") << "save" << false << QStringList{"Burst", "Combo"};
        QTest::newRow("Save and exit") << "saveExit" << false << QStringList{"Burst", "Combo"};
        QTest::newRow("Exit directly") << "directExit" << false << QStringList{"Burst"};
        // Cancel leaves the view open with its work unsaved, so the draft has to survive: showing
        // a draft again does not use it up.
        QTest::newRow("Cancel in the exit dialog") << "cancel" << true << QStringList{"Burst"};
    }

    void draftEndsWhenSavedOrDiscarded()
    {
        QFETCH(QString, choice);
        QFETCH(bool, kept);
        QFETCH(QStringList, stored);
        Page page;
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("Burst", 2, 2)});
        page.createUpToEditor("Combo", 3);
        page.views.takeEdited(edited(page.views, keyPress("KeyC")));
        page.unplug();
        page.rig.backend.plug(page.firmware);
        NextVisit next(page.rig, false);
        QVERIFY(next.connect());
        QVERIFY(next.views.isOpen());

        if (choice == "save") {
            QVERIFY(next.views.save());
        } else {
            next.views.exit();
            if (choice == "saveExit")
                next.views.saveAndExit();
            else if (choice == "directExit")
                next.views.exitDirectly();
            else
                next.views.cancelExit();
        }
        // Lets a sync started by saving finish before a third session connects over the same link.
        QVERIFY(QTest::qWaitFor([&] { return !next.views.syncing(); }));

        QCOMPARE(bool(page.rig.storage.getItem(page.draftKey())), kept);
        QCOMPARE(next.session.macro()->names(), stored);
        // A third visit finds the draft only while it is kept.
        NextVisit third(page.rig, false);
        QVERIFY(third.connect());
        QCOMPARE(third.views.isOpen(), kept);
    }

    void draftChangedBackIsNoDraft()
    {
        Page page;
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("Burst", 2, 2)});
        QVERIFY(page.views.openEdit(0));
        page.views.takeEdited(edited(page.views, keyPress("KeyB")));
        page.unplug();
        page.rig.backend.plug(page.firmware);
        NextVisit next(page.rig, false);
        QVERIFY(next.connect());
        QVERIFY(next.views.isOpen());

        // Puts back a record equal to the stored one, by hand rather than by saving. With no
        // difference left, the next unplug must also remove the draft that the first one kept.
        next.views.setWorkingMacro(storedMacro("Burst", 2, 2));
        page.rig.backend.unplug(page.firmware);
        next.session.disconnectMouse();
        QVERIFY(!page.rig.storage.getItem(page.draftKey()));
    }

    // A change of a macro that is gone when the draft comes back (deleted
    // by another program meanwhile) is offered as a new macro, so that no
    // other macro is overwritten.
    void draftOfADeletedMacroComesBackAsANewOne()
    {
        Page page;
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("a", 2, 1), storedMacro("b", 2, 1)});
        QVERIFY(page.views.openEdit(1));
        page.views.takeEdited(edited(page.views, keyPress("KeyB") + keyPress("KeyB")));
        const MacroRecord working = page.views.workingMacro();
        page.unplug();
        // Number 1 still exists but is now "c" instead of "b", so a draft that went by the number
        // alone would overwrite the wrong macro.
        QVERIFY(page.rig.session->macro()->setMacroList(MacroList{storedMacro("a", 2, 1), storedMacro("c", 2, 1)}));

        page.rig.backend.plug(page.firmware);
        NextVisit next(page.rig, false);
        QVERIFY(next.connect());
        QCOMPARE(next.views.mode(), MacroViewModel::Mode::Creating);
        QCOMPARE(next.views.workingMacro(), working);
        QVERIFY(next.views.save());
        // The draft is appended under its own name and gets number 2, while "c" keeps its place
        // and content.
        QCOMPARE(next.session.macro()->names(), (QStringList{"a", "c", "b"}));
        QCOMPARE(next.session.macro()->macroList().at(1), storedMacro("c", 2, 1));
    }

    void resetEmptiesTheActions()
    {
        Page page(false);
        page.createUpToEditor("r", 2);
        page.views.takeEdited(edited(page.views, keyPress("KeyA")));
        page.views.resetActions();
        // The reset takes the actions alone; the name stays.
        QVERIFY(page.views.workingMacroMap().value("actions").toList().isEmpty());
        QCOMPARE(page.views.name(), QStringLiteral("r"));
        QCOMPARE(page.notices.last(), page.rig.i18n.t("haveReset"));
    }

    // --- limits
    void memoryFullStoresNothing_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("saveAndExit");
        QTest::newRow("creation view, save") << "create" << false;
        QTest::newRow("creation view, save and exit") << "create" << true;
        QTest::newRow("edit view, save") << "edit" << false;
    }

    void memoryFullStoresNothing()
    {
        QFETCH(QString, view);
        QFETCH(bool, saveAndExit);
        Page page;
        // 1 + 480 events = 1992 bytes of image: room for 14 more events.
        const MacroList before{storedMacro("small", 2, 0), storedMacro("big", 2, 240)};
        page.rig.session->macro()->setMacroList(before);
        QVariantList tooMany;
        for (int i = 0; i < 8; ++i)
            tooMany += keyPress("KeyZ");
        if (view == "edit") {
            QVERIFY(page.views.openEdit(0));
        } else {
            page.createUpToEditor("huge", 2);
        }
        page.views.takeEdited(edited(page.views, tooMany));
        // Taken before the attempt, to show that a refused save leaves the user's work as it was.
        const QVariantMap working = page.views.workingMacroMap();

        QSignalSpy frames(page.firmware, &sim::MouseFirmware::frameReceived);
        if (saveAndExit) {
            page.views.exit();
            page.views.saveAndExit();
        } else {
            QVERIFY(!page.views.save());
        }

        QCOMPARE(page.rig.session->macro()->macroList(), before);
        QVERIFY(page.views.isOpen());
        QVERIFY(!page.views.saved());
        QCOMPARE(page.views.workingMacroMap(), working);
        QVERIFY(page.notices.isEmpty());
        // The refused image would take 68 + 4 * 496 = 2052 bytes, 4 more than the 2048 there are.
        // The toast names the size that was needed, not the size in use.
        const QString full = page.rig.i18n.plain("macroMemoryFull", {{"used", 68 + 4 * (240 * 2 + 16)}, {"capacity", 2048}});
        QCOMPARE(toastTitles(), QStringList{full});
        // One turn of the event loop gives a frame that was queued a chance to arrive; without it
        // the count of 0 would prove little.
        QTest::qWait(0);
        QCOMPARE(frames.count(), 0);
    }

    void createButtonOffAt32Macros()
    {
        Page page(false);
        // The macros are empty so that the limit of 32 is reached by their number and not by
        // memory. Removing one brings the list back to 31 and creation is allowed again.
        MacroList macros;
        for (int i = 0; i < 31; ++i)
            macros.append(storedMacro(QString::number(i), 2, 0));
        page.rig.session->macro()->setMacroList(macros);
        QVERIFY(page.tab.canCreate());
        page.createUpToEditor("32nd", 2);
        QVERIFY(page.views.save());
        QCOMPARE(page.tab.count(), 32);
        QVERIFY(!page.tab.canCreate());
        QVERIFY(QCoro::waitFor(page.tab.removeAndWait(5)));
        QVERIFY(page.tab.canCreate());
    }

    void memoryLineFollowsTheList()
    {
        Page page(false);
        QCOMPARE(page.tab.memoryUsed(), 68);
        QCOMPARE(page.tab.memoryCapacity(), 2048);
        QSignalSpy changed(&page.tab, &MacroTabModel::macrosChanged);
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("a", 2, 2)});
        // Replacing the whole list must announce itself once, not once per macro or field.
        QCOMPARE(changed.count(), 1);
        // Two presses without delays make 4 events of 4 bytes each, so the line goes from 68 to
        // 84.
        QCOMPARE(page.tab.memoryUsed(), 68 + 4 * 4);
    }

    // --- the tab: giving, dragging, deleting
    void assignByClick_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("assigned");
        QTest::newRow("middle button") << 2 << true;
        // The left button is refused with a toast. With no button selected, assign() also returns
        // false but stays silent.
        QTest::newRow("left button is refused") << 0 << false;
        QTest::newRow("no button selected") << -1 << false;
    }

    void assignByClick()
    {
        QFETCH(int, selected);
        QFETCH(bool, assigned);
        Page page;
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("a", 2), storedMacro("Burst", 3)});
        page.rig.session->setSelKeyIndex(selected);
        const ButtonTable before = page.rig.session->mouseKeys();
        QSignalSpy frames(page.firmware, &sim::MouseFirmware::frameReceived);

        QCOMPARE(page.tab.assign(1), assigned);

        if (!assigned) {
            QCOMPARE(page.rig.session->mouseKeys(), before);
            QCOMPARE(toastTitles(), selected == 0 ? QStringList{page.rig.i18n.t("leftBtnNoChange")} : QStringList());
            // Runs the event loop once, so that a table write wrongly queued for the mouse would
            // be seen.
            QTest::qWait(0);
            QCOMPARE(frames.count(), 0);
            return;
        }
        const ButtonAction &record = page.rig.session->mouseKeys().at(selected);
        // The button takes the macro's name, number 1 and play type 3 from the list.
        QCOMPARE(record.keyName, QStringLiteral("Burst"));
        QCOMPARE((std::array<int, 4>{record.type, record.code1, record.code2, record.code3}),
                 (std::array<int, 4>{112, 1, 0, 3}));
        // The active profile keeps a table of its own, which has to change together with the
        // session's; otherwise the two would disagree about this button.
        QCOMPARE(*page.rig.session->profile()->profiles().at(page.rig.session->profileIndex()).mouseKeys(),
                 page.rig.session->mouseKeys());
        // Retries because the write reaches the mouse some time after assign() has returned.
        QTRY_COMPARE(firmwareEntry(*page.firmware, selected), (std::array<int, 4>{112, 1, 0, 3}));
        QVERIFY(toastTitles().isEmpty());
    }

    void dragPayloadIsTheMacrosAction()
    {
        Page page(false);
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("a", 2), storedMacro("Burst", 4)});
        // The ordered variant keeps the keys as they stand in the text, so the comparison below
        // also fixes their order.
        const auto payload = nlohmann::ordered_json::parse(page.tab.dragPayload(1).toStdString());
        QCOMPARE(QString::fromStdString(payload.dump()),
                 QStringLiteral(R"({"type":112,"keyName":"Burst","code1":1,"code2":0,"code3":4})"));
        // Two macros have the numbers 0 and 1, so 2 lies past the end and gives an empty payload.
        QVERIFY(page.tab.dragPayload(2).isEmpty());
    }

    void deletingFromTheTabRenumbers()
    {
        Page page;
        page.rig.session->macro()->setMacroList(MacroList{storedMacro("a", 2), storedMacro("b", 3), storedMacro("c", 0)});
        // Buttons 1, 2 and 3 play macros 2, 0 and 1. After macro 0 is deleted, the higher numbers
        // move down by one: button 1 goes from 2 to 1 and button 3 from 1 to 0, each with its play
        // type kept.
        page.rig.session->setMouseKeys(buttonTableOf({{32, 1, 0, 0}, {112, 2, 0, 0}, {112, 0, 0, 2}, {112, 1, 0, 3}, {32, 16, 0, 0}}));
        QVERIFY(QCoro::waitFor(page.tab.removeAndWait(0)));
        QCOMPARE(page.tab.rows().size(), 2);
        QCOMPARE(page.tab.rows().first().toMap().value("name").toString(), QStringLiteral("b"));
        QCOMPARE(firmwareEntry(*page.firmware, 1), (std::array<int, 4>{112, 1, 0, 0}));
        // Button 2 played the deleted macro, so it falls back to its own default, the middle
        // click, instead of playing whichever macro has moved up to number 0.
        QCOMPARE(firmwareEntry(*page.firmware, 2), (std::array<int, 4>{32, 4, 0, 0}));
        QCOMPARE(firmwareEntry(*page.firmware, 3), (std::array<int, 4>{112, 0, 0, 3}));
        QCOMPARE(page.rig.session->mouseKeys().at(2).keyName, page.rig.i18n.t("middleButton"));
    }
};

// The class with Q_OBJECT stands in a source file, so the generated moc code has to be included at
// its end, after the class is complete.
QTEST_MAIN(TestMacroViewModel)
#include "tst_macroviewmodel.moc"
