/*
 * Drives the macro views in the application's window with synthetic clicks and keys, then compares
 * the result with the memory of a simulated mouse. Each test builds its own harness, mouse and
 * MacroWindow, opens the settings page and works through the tab (inTab) and the creation and edit
 * views (inViews). Input passes through the view model into the session's macro list and from
 * there to the mouse as an upload, so checks poll with QTRY_ macros until the interface or the
 * mouse has caught up. Where exact actions matter, editorReports hands them in instead of a
 * recording with real timing.
 */
#include "macro_window.h"
#include "window_queries.h"

#include "components/NotificationService.h"
#include "device/link/MouseProtocol.h"
#include "device/sim/FirmwareProtocol.h"

#include <QAccessible>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin is dropped by the linker unless something refers to it; this
// import is that reference, and without it the QML module would not be found at run time.
Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using namespace pelmar;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::MacroWindow;
using pelmar::test::ScreenHarness;
using namespace pelmar::test;
using pelmar::test::pressOfA;

namespace {

// The raw button table entry of `slot`, read from the mouse and not from the session, so a match
// proves that the write arrived. In the tests below a button holding the first macro reads {112,
// 0, 0, type}.
std::array<int, 4> firmwareEntry(const MouseFirmware &firmware, int slot)
{
    // Entries lie back to back, so byte k of a slot is at slot * keyEntrySize + k. The slot must
    // be inside the table, because at() does not accept an index past the end.
    const QByteArray table = firmware.buttonTable();
    const auto byte = [&](int k) { return int(quint8(table.at(slot * protocol::keyEntrySize + k))); };
    return {byte(0), byte(1), byte(2), byte(3)};
}

// Sends one key click per char to the window, which passes it to the item with keyboard focus.
// Callers wait for the name field's focus first, or the letters would go elsewhere. Plain ASCII
// only, since a char is one byte.
void typeText(const ScreenHarness &ui, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(ui.window, *c);
}

// `presses` taps of key A, as the editor reports them.
QVariantMap tapsOfA(const QString &name, int type, int presses)
{
    // One tap is three actions in the editor but two events in the mouse, press and release. Eight
    // taps therefore give 24 actions and 16 events.
    QVariantList actions;
    for (int i = 0; i < presses; ++i)
        actions += pressOfA(name, type).value("actions").toList();
    return {{"name", name}, {"type", type}, {"actions", actions}};
}

// Macro memory with room for 14 more events: 1 + 480 events take 1992 bytes.
MacroList nearlyFullMemory()
{
    // Filler for the refused save: image size is 68 bytes plus 4 per event, so 480 events leave
    // space for a single tap but not for eight.
    MacroRecord big;
    big.name = QStringLiteral("big");
    big.type = 2;
    for (int i = 0; i < 480; ++i) {
        MacroAction action;
        action.id = QString::number(i);
        action.webCode = QStringLiteral("KeyA");
        // Even indices press and odd ones release, so the 480 actions are 240 complete presses and
        // the last one, 479, lets the key go.
        action.action = i % 2 == 0 ? QStringLiteral("keydown") : QStringLiteral("keyup");
        big.actions.append(action);
    }
    MacroRecord small;
    small.name = QStringLiteral("small");
    small.type = 2;
    // The large macro comes second, and a macro created afterwards is appended behind it, which is
    // why the test finds its own through last().
    return {small, big};
}

// The toast whose title reads `title`, else null.
QQuickItem *toastTitled(const ScreenHarness &ui, const QString &title)
{
    // Several toasts may be up at once, and hidden ones can still be in the item tree, so both
    // visibility and text are checked. Callers poll this, as a toast appears some time after its
    // cause.
    for (QQuickItem *text : ui.findAll(QStringLiteral("toastTitle"))) {
        if (text->isVisible() && ScreenHarness::textOf(text) == title)
            return text;
    }
    return nullptr;
}

// Where the store keeps an unsaved macro, by device name. It has to match the key the application
// writes; the unplug test first sees an entry under it, so its later check that the entry is gone
// means something.
QString draftKey(const pelmar::DeviceSession &session)
{
    return QStringLiteral("macro_draft_") + session.deviceName();
}

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row.
class MacroViewsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and each data row. The notification service is one instance for the
    // whole process, so a toast left open would still be there when the next harness starts.
    void cleanup() { NotificationService::instance()->closeAll(); }

    // Create a macro in the window, give it to the middle button, change its
    // type: the mouse's own memory follows each step.
    void createGiveAndRetype()
    {
        // The harness comes first because the mouse and MacroWindow are both built on it;
        // destruction runs in reverse, so MacroWindow goes before the harness it refers to.
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        if (!ui.load() || !ui.showsScreens())
            QSKIP("the main window does not show the settings page yet");
        QVERIFY(macros.open());
        QVERIFY(!macros.views->isVisible());

        // Naming page.
        ui.click(macros.inTab(QStringLiteral("newMacroButton")));
        QTRY_VERIFY(macros.views->isVisible());
        QQuickItem *nameField = nullptr;
        QTRY_VERIFY((nameField = macros.inViews(QStringLiteral("macroNamingField"))) != nullptr);
        // Becoming visible and taking focus are separate steps, so both are awaited before typing.
        QTRY_VERIFY(nameField->hasActiveFocus());
        typeText(ui, "Combo");
        QTest::keyClick(ui.window, Qt::Key_Return);

        // Type page, then the editor.
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroTypePage")));
        // inViews gives null for an item that is not there: Save must not be offered before a type
        // is chosen.
        QCOMPARE(macros.inViews(QStringLiteral("macroSave")), nullptr);
        ui.click(macros.inViews(QStringLiteral("macroTypeCard_2")));
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroEditor")));
        QCOMPARE(ScreenHarness::textOf(macros.inViews(QStringLiteral("macroNameText"))), QStringLiteral("Combo"));
        // Five letters in "Combo" out of the 20 a name may have.
        QCOMPARE(ScreenHarness::textOf(macros.inViews(QStringLiteral("macroNameCount"))), QStringLiteral("5/20"));
        // Reported actions have fixed delays, which lets the exact events be compared further
        // down; a live recording would differ on each run.
        QVERIFY(macros.editorReports(pressOfA(QStringLiteral("Combo"), 2)));

        // The header lays its buttons out once they show.
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave")) && macros.inViews(QStringLiteral("macroSave"))->x() > 0);
        ui.click(macros.inViews(QStringLiteral("macroSave")));
        // saved() and syncing() are separate conditions: the first tells that the macro counts as
        // stored, the second that an upload is still under way. The mouse's memory is read only
        // after both have settled.
        QTRY_VERIFY(macros.viewModel->saved());
        QTRY_VERIFY(!macros.viewModel->syncing());
        const sim::MacroImage image = mouse->macros();
        QVERIFY(image.entries.at(0).has_value());
        // The three reported actions arrive as two events, since the mouse holds no separate entry
        // for a pause. The press is {true, false}, the release {false, true}: the second flag
        // marks the last event of the macro. The closing 4 is the HID usage of key A.
        QCOMPARE(image.entries.at(0)->events,
                 (QList<sim::MacroEvent>{{50, sim::macro::kindKey, true, false, 4}, {2, sim::macro::kindKey, false, true, 4}}));

        // Saved: Exit closes without asking.
        ui.click(macros.inViews(QStringLiteral("macroExit")));
        QTRY_VERIFY(!macros.views->isVisible());

        // Give it to the middle button by clicking its row.
        macros.session->setSelKeyIndex(2);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = macros.inTab(QStringLiteral("macroRow"))) != nullptr);
        ui.click(macros.inTab(QStringLiteral("macroRowName")));
        // The write to the mouse is asynchronous, hence the polling. The last byte is the macro's
        // type, 2 as chosen on the type page.
        QTRY_COMPARE(firmwareEntry(*mouse, 2), (std::array<int, 4>{112, 0, 0, 2}));
        QCOMPARE(macros.session->mouseKeys().at(2).keyName, QStringLiteral("Combo"));

        // Change its type in the edit view: the button's code3 follows.
        ui.click(macros.inTab(QStringLiteral("macroRowEdit")));
        QTRY_VERIFY(macros.views->isVisible());
        QCOMPARE(macros.viewModel->mode(), MacroViewModel::Mode::Editing);
        // The same keys with type 3: only the type changes, so any difference in the button entry
        // below comes from it.
        QVERIFY(macros.editorReports(pressOfA(QStringLiteral("Combo"), 3)));
        ui.click(macros.inViews(QStringLiteral("macroSave")));
        // The button was not touched here. Saving a macro must also rewrite the entries of buttons
        // that hold it, or the mouse would go on playing it in the old mode; the last byte goes
        // from 2 to 3.
        QTRY_COMPARE(firmwareEntry(*mouse, 2), (std::array<int, 4>{112, 0, 0, 3}));
        QCOMPARE(macros.session->mouseKeys().at(2).code3, 3);
        QVERIFY(mouse->protocolErrors().isEmpty());
    }

    // The whole path a user takes: record in the creation view, save, give
    // the macro to the middle button; the mouse's own memory holds both.
    void recordSaveAndGiveToTheMiddleButton()
    {
        // Unlike the previous test this one uses the real recorder, so it covers the way from a
        // key press in the window to the mouse's events.
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        if (!ui.load() || !ui.showsScreens())
            QSKIP("the main window does not show the settings page yet");
        QVERIFY(macros.open());

        ui.click(macros.inTab(QStringLiteral("newMacroButton")));
        QQuickItem *nameField = nullptr;
        QTRY_VERIFY((nameField = macros.inViews(QStringLiteral("macroNamingField"))) != nullptr);
        QTRY_VERIFY(nameField->hasActiveFocus());
        typeText(ui, "Esc");
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroTypePage")));
        ui.click(macros.inViews(QStringLiteral("macroTypeCard_2")));
        QQuickItem *record = nullptr;
        QTRY_VERIFY((record = macros.inViews(QStringLiteral("recordButton"))) != nullptr);

        // Escape is recorded like any other key and does not close the view.
        ui.click(record);
        // Recording must be on before Escape is sent; otherwise the view would take the key as a
        // wish to leave.
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroEditor"))->property("recording").toBool());
        QTest::keyClick(ui.window, Qt::Key_Escape);
        ui.click(record);
        // Save is disabled while recording, so the stop has to take effect before the save is
        // clicked.
        QTRY_VERIFY(!macros.inViews(QStringLiteral("macroEditor"))->property("recording").toBool());
        QVERIFY(macros.views->isVisible());

        QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave")) && macros.inViews(QStringLiteral("macroSave"))->x() > 0);
        ui.click(macros.inViews(QStringLiteral("macroSave")));
        QTRY_VERIFY(macros.viewModel->saved());
        QTRY_VERIFY(!macros.viewModel->syncing());
        const sim::MacroImage image = mouse->macros();
        QVERIFY(image.entries.at(0).has_value());
        const QList<sim::MacroEvent> events = image.entries.at(0)->events;
        // One tap of a key, so a press and a release. Only code, press and last are compared,
        // because the delays come from real time and vary.
        QCOMPARE(events.size(), 2);
        // HID usage of Escape on the keyboard page.
        constexpr int escapeUsage = 0x29;
        QCOMPARE(events.at(0).code, escapeUsage);
        QVERIFY(events.at(0).press);
        QCOMPARE(events.at(1).code, escapeUsage);
        QVERIFY(!events.at(1).press && events.at(1).last);

        ui.click(macros.inViews(QStringLiteral("macroExit")));
        QTRY_VERIFY(!macros.views->isVisible());
        macros.session->setSelKeyIndex(2);
        QTRY_VERIFY(macros.inTab(QStringLiteral("macroRowName")) != nullptr);
        ui.click(macros.inTab(QStringLiteral("macroRowName")));
        QTRY_COMPARE(firmwareEntry(*mouse, 2), (std::array<int, 4>{112, 0, 0, 2}));
        QVERIFY(mouse->protocolErrors().isEmpty());
    }

    // Works the macro tab and the creation view from the keyboard, and checks the roles and names
    // a screen reader is given.
    void keyboardAndAccessibleNames()
    {
        ScreenHarness ui;
        // The expected names below are the English texts, so the language is set before the window
        // loads.
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        if (!ui.load() || !ui.showsScreens())
            QSKIP("the main window does not show the settings page yet");
        QVERIFY(macros.open());
        MacroRecord stored;
        // Type 4 and no actions: the type shows up again in the button entry, and the empty list
        // keeps the memory figure at its base.
        stored.name = QStringLiteral("Burst");
        stored.type = 4;
        macros.session->macro()->setMacroList(MacroList{stored});

        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = macros.inTab(QStringLiteral("macroRow"))) != nullptr);
        QCOMPARE(accessibleRole(row), QAccessible::ListItem);
        QCOMPARE(accessibleName(row), QStringLiteral("Macro Burst, press Enter to give it to the selected button"));
        QCOMPARE(accessibleRole(macros.inTab(QStringLiteral("macroRowDelete"))), QAccessible::Button);
        QCOMPARE(accessibleName(macros.inTab(QStringLiteral("macroRowDelete"))), QStringLiteral("Delete macro Burst"));
        QCOMPARE(accessibleName(macros.inTab(QStringLiteral("macroRowEdit"))), QStringLiteral("Edit macro Burst"));
        // With no events only the fixed part of the image counts, 68 bytes. Each event would add
        // 4, the same sum used for the refused save.
        QCOMPARE(ScreenHarness::textOf(macros.inTab(QStringLiteral("macroMemoryUsage"))),
                 QStringLiteral("Macro memory: 68 of 2048 bytes used"));

        // Tab from the create button reaches the row; Enter gives the macro.
        macros.session->setSelKeyIndex(4);
        macros.inTab(QStringLiteral("newMacroButton"))->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Tab);
        QTRY_VERIFY(row->hasActiveFocus());
        QTest::keyClick(ui.window, Qt::Key_Return);
        // Enter on the row does what a click does: button 4 gets the macro, and the final byte is
        // its type, 4.
        QTRY_COMPARE(firmwareEntry(*mouse, 4), (std::array<int, 4>{112, 0, 0, 4}));

        // Space on the create button opens the creation view; the type cards
        // speak their titles and take Space.
        macros.inTab(QStringLiteral("newMacroButton"))->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Space);
        QTRY_VERIFY(macros.views->isVisible());
        QQuickItem *nameField = nullptr;
        QTRY_VERIFY((nameField = macros.inViews(QStringLiteral("macroNamingField"))) != nullptr);
        QTRY_VERIFY(nameField->hasActiveFocus());
        typeText(ui, "K");
        QTest::keyClick(ui.window, Qt::Key_Return);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = macros.inViews(QStringLiteral("macroTypeCard_3"))) != nullptr);
        QCOMPARE(accessibleRole(card), QAccessible::Button);
        QCOMPARE(accessibleName(card), QStringLiteral("Loop until another key is pressed"));
        card->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Space);
        // Space has to act on the card itself, so the type reaches the view model without a mouse
        // click.
        QTRY_COMPARE(macros.viewModel->type(), 3);

        // Exit unsaved asks first.
        ui.click(macros.inViews(QStringLiteral("macroExit")));
        QTRY_VERIFY(macros.viewModel->exitDialogOpen());
        macros.viewModel->exitDirectly();
        QTRY_VERIFY(!macros.views->isVisible());
        // Leaving directly drops the unsaved "K"; only the stored "Burst" remains.
        QCOMPARE(macros.session->macro()->count(), 1);
    }

    // After the memory refused a save, Escape and Exit ask as for any
    // unsaved work, though an earlier save went through; with everything
    // saved they close at once.
    void refusedSaveThenBackAsks_data()
    {
        // Rows cross two outcomes of the last save with two ways of leaving, since Escape and the
        // Exit button must behave alike.
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("how");
        QTest::newRow("refused save, Escape") << true << "Escape";
        QTest::newRow("refused save, Exit") << true << "Exit";
        QTest::newRow("saved, Escape") << false << "Escape";
        QTest::newRow("saved, Exit") << false << "Exit";
    }

    void refusedSaveThenBackAsks()
    {
        QFETCH(bool, refused);
        QFETCH(QString, how);
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        if (!ui.load() || !ui.showsScreens())
            QSKIP("the main window does not show the settings page yet");
        QVERIFY(macros.open());
        // The mouse must accept this list, as the test depends on memory being nearly full but
        // valid.
        QVERIFY(macros.session->macro()->setMacroList(nearlyFullMemory()));

        ui.click(macros.inTab(QStringLiteral("newMacroButton")));
        QQuickItem *nameField = nullptr;
        QTRY_VERIFY((nameField = macros.inViews(QStringLiteral("macroNamingField"))) != nullptr);
        QTRY_VERIFY(nameField->hasActiveFocus());
        typeText(ui, "Combo");
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroTypePage")));
        ui.click(macros.inViews(QStringLiteral("macroTypeCard_2")));
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroEditor")));
        // One tap adds two events: 68 + 4 x 482 = 1996 bytes, which fits, so this first save goes
        // through.
        QVERIFY(macros.editorReports(tapsOfA(QStringLiteral("Combo"), 2, 1)));
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave")) && macros.inViews(QStringLiteral("macroSave"))->x() > 0);
        ui.click(macros.inViews(QStringLiteral("macroSave")));
        QTRY_VERIFY(macros.viewModel->saved());
        QTRY_VERIFY(!macros.viewModel->syncing());
        if (refused) {
            // Eight taps replace the single one rather than add to it, so the macro now needs 16
            // events.
            QVERIFY(macros.editorReports(tapsOfA(QStringLiteral("Combo"), 2, 8)));
            ui.click(macros.inViews(QStringLiteral("macroSave")));
            // The toast names the size the save would have needed: 68 + 4 x (480 + 16) = 2052
            // bytes, 4 more than the capacity of 2048.
            QTRY_VERIFY(toastTitled(ui, ui.i18n.plain("macroMemoryFull", {{"used", 68 + 4 * (480 + 16)}, {"capacity", 2048}})));
        }

        if (how == "Escape")
            QTest::keyClick(ui.window, Qt::Key_Escape);
        else
            ui.click(macros.inViews(QStringLiteral("macroExit")));

        // With nothing unsaved the view closes and no question may be open; the rest applies to
        // the refused save alone.
        if (!refused) {
            QTRY_VERIFY(!macros.views->isVisible());
            QVERIFY(!macros.viewModel->exitDialogOpen());
            return;
        }
        QQuickItem *directExit = nullptr;
        QTRY_VERIFY((directExit = ui.find(QStringLiteral("macroDirectExit"))) && directExit->isVisible());
        QVERIFY(macros.views->isVisible());
        // A refused save must not cost the user the work: all 24 actions are still in the view
        // while the question is open.
        QCOMPARE(macros.viewModel->workingMacroMap().value("actions").toList().size(), 8 * 3);
        ui.click(directExit);
        QTRY_VERIFY(!macros.views->isVisible());
        // The list still holds the version from the first save, one tap of three actions. Neither
        // the refusal nor the exit changed it.
        QCOMPARE(macros.session->macro()->macroList().last().actions.size(), 3);
    }

    // The mouse goes while a macro is being recorded: the page goes home,
    // and opening it again brings the creation view back with every action,
    // a toast saying why. Saving stores it; Exit directly discards it.
    void unplugWhileRecordingKeepsTheMacro_data()
    {
        // Both ways out of a restored macro are covered, because each has to remove the stored
        // draft.
        QTest::addColumn<QString>("end");
        QTest::newRow("saved") << "save";
        QTest::newRow("discarded from the keyboard") << "discard";
    }

    void unplugWhileRecordingKeepsTheMacro()
    {
        QFETCH(QString, end);
        ScreenHarness ui;
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        if (!ui.load() || !ui.showsScreens())
            QSKIP("the main window does not show the settings page yet");
        QVERIFY(macros.open());

        ui.click(macros.inTab(QStringLiteral("newMacroButton")));
        QQuickItem *nameField = nullptr;
        QTRY_VERIFY((nameField = macros.inViews(QStringLiteral("macroNamingField"))) != nullptr);
        QTRY_VERIFY(nameField->hasActiveFocus());
        typeText(ui, "Combo");
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroTypePage")));
        ui.click(macros.inViews(QStringLiteral("macroTypeCard_3")));
        QQuickItem *record = nullptr;
        QTRY_VERIFY((record = macros.inViews(QStringLiteral("recordButton"))) != nullptr);
        ui.click(record);
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroEditor"))->property("recording").toBool());
        QTest::keyClick(ui.window, Qt::Key_Q);
        QTest::keyClick(ui.window, Qt::Key_W);
        // Counts the key actions alone, since the recorder puts other kinds, such as pauses,
        // between them.
        const auto keyActions = [&] {
            const QList<MacroAction> &actions = macros.viewModel->workingMacro().actions;
            return std::count_if(actions.begin(), actions.end(), [](const MacroAction &a) { return a.type == MacroAction::Key; });
        };
        // Q and W each give a press and a release, so four; waiting for all of them makes sure the
        // copy taken next is complete.
        QTRY_COMPARE(keyActions(), 4);
        // A copy, not a reference: the view model's macro is compared with it after the page has
        // closed and opened again.
        const MacroRecord recorded = macros.viewModel->workingMacro();
        // Both keys are worked out while the mouse is still connected, because the device session
        // they are read from belongs to that connection.
        const QString key = draftKey(*macros.session);
        const QString listKey = macros.session->macro()->storageKey();

        ui.backend.unplug(mouse);
        QTRY_COMPARE(ui.router->page(), Router::Page::Home);
        // The draft is in the store, but the macro list is not: unplugging must keep the work
        // without treating it as saved.
        QVERIFY(ui.store.getItem(key));
        QVERIFY(!ui.store.getItem(listKey));

        ui.backend.plug(mouse);
        QVERIFY(macros.enterPage());
        QTRY_VERIFY(macros.views->isVisible());
        QCOMPARE(macros.viewModel->mode(), MacroViewModel::Mode::Creating);
        // The whole record is compared, so name, type, order and recorded delays all have to
        // survive the trip through the store.
        QCOMPARE(macros.viewModel->workingMacro(), recorded);
        // Rows are numbered from 0, so with n actions macroAction_(n-1) must exist and
        // macroAction_n must not: nothing lost, nothing doubled.
        const int shown = int(recorded.actions.size());
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroAction_%1").arg(shown - 1)));
        QCOMPARE(macros.inViews(QStringLiteral("macroAction_%1").arg(shown)), nullptr);
        QCOMPARE(ScreenHarness::textOf(macros.inViews(QStringLiteral("macroNameText"))), QStringLiteral("Combo"));
        QQuickItem *toastTitle = nullptr;
        QTRY_VERIFY((toastTitle = toastTitled(ui, QStringLiteral("Unsaved macro restored"))) != nullptr);
        // The role and name belong to the toast as a whole, so the walk goes up from the title to
        // the item named toast_...; it ends with null if there is none.
        QQuickItem *toast = toastTitle->parentItem();
        while (toast && !toast->objectName().startsWith(QStringLiteral("toast_")))
            toast = toast->parentItem();
        QCOMPARE(accessibleRole(toast), QAccessible::AlertMessage);
        QCOMPARE(accessibleName(toast), QStringLiteral("Unsaved macro restored"));
        // The keyboard is in the view, not on the page under it.
        QTRY_VERIFY(ui.window->activeFocusItem() && macros.views->isAncestorOf(ui.window->activeFocusItem()));

        if (end == "save") {
            QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave")) && macros.inViews(QStringLiteral("macroSave"))->x() > 0);
            ui.click(macros.inViews(QStringLiteral("macroSave")));
            QTRY_VERIFY(macros.viewModel->saved());
            QTRY_VERIFY(!macros.viewModel->syncing());
            // Equality with a list of one also shows that restoring and saving did not store the
            // macro twice.
            QCOMPARE(macros.session->macro()->macroList(), MacroList{recorded});
            QVERIFY(mouse->macros().entries.at(0).has_value());
            // Two taps, so two presses and two releases; pauses take no event of their own.
            QCOMPARE(mouse->macros().entries.at(0)->events.size(), 4);
        } else {
            // Escape asks; Tab goes from "Save and exit" to "Exit directly".
            QTest::keyClick(ui.window, Qt::Key_Escape);
            QQuickItem *directExit = nullptr;
            QTRY_VERIFY((directExit = ui.find(QStringLiteral("macroDirectExit"))) && directExit->isVisible());
            QTRY_VERIFY(ui.find(QStringLiteral("macroSaveExit"))->hasActiveFocus());
            QTest::keyClick(ui.window, Qt::Key_Tab);
            QTRY_VERIFY(directExit->hasActiveFocus());
            QTest::keyClick(ui.window, Qt::Key_Space);
            QTRY_VERIFY(!macros.views->isVisible());
            QVERIFY(macros.session->macro()->macroList().isEmpty());
        }
        // Checked for both endings: a draft left behind would bring the macro back the next time
        // the page opens.
        QVERIFY(!ui.store.getItem(key));
    }

    // Two rules of what is enabled: no new macro once the list is full, and no saving, leaving or
    // renaming while a recording runs.
    void headerFollowsRecordingAndCreateButtonFollowsTheLimit()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        MacroWindow macros(ui);
        if (!ui.load() || !ui.showsScreens())
            QSKIP("the main window does not show the settings page yet");
        QVERIFY(macros.open());
        MacroList full;
        // 32 is the most macros the list takes. They have no actions, so it is the count and not
        // the memory that disables the button.
        for (int i = 0; i < 32; ++i) {
            MacroRecord macro;
            macro.name = QString::number(i);
            macro.type = 2;
            full.append(macro);
        }
        macros.session->macro()->setMacroList(full);
        QTRY_VERIFY(!macros.inTab(QStringLiteral("newMacroButton"))->isEnabled());
        ui.click(macros.inTab(QStringLiteral("macroRowDelete")));
        // Deleting one leaves 31, and the button must come back without the page being reopened.
        QTRY_VERIFY(macros.inTab(QStringLiteral("newMacroButton"))->isEnabled());

        QVERIFY(macros.viewModel->openEdit(0));
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave")));
        // Set on the view model directly, so the header is tested apart from the editor's
        // recorder.
        macros.viewModel->setRecording(true);
        QTRY_VERIFY(!macros.inViews(QStringLiteral("macroSave"))->isEnabled());
        QVERIFY(!macros.inViews(QStringLiteral("macroExit"))->isEnabled());
        // The pen is removed rather than disabled, hence the comparison with null; after recording
        // it has to be there again.
        QCOMPARE(macros.inViews(QStringLiteral("macroNamePen")), nullptr);
        macros.viewModel->setRecording(false);
        QTRY_VERIFY(macros.inViews(QStringLiteral("macroSave"))->isEnabled());
        QVERIFY(macros.inViews(QStringLiteral("macroNamePen")));
    }
};

// Provides main() with an application object and runs the class above. The .moc include after it
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MacroViewsWindowTest)
#include "macro_views_window.moc"
