/*
 * Exercises the profiles panel of the settings page through clicks, keys, accessibility actions
 * and the answers of file dialogs, on a simulated receiver. The tests open the page with openPage,
 * which waits for the connection to finish, and most then fill the session's ProfileStore directly
 * before acting on the panel. Outcomes are read from the stored JSON, the frames reaching the
 * firmware, the toasts, the keyboard focus and the accessible state. Changing the list replaces
 * its row items, so rows are looked up anew and clicks wait until the layout has settled. Toasts
 * and the desktop's application list are shared by the process and reset after each test.
 */
#include "home_harness.h"
#include "window_queries.h"

#include "components/NotificationService.h"
#include "controls/AccessibleQuickItems.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/SimulatedMousePreset.h"
#include "device/sim/StoredSettings.h"
#include "profiles/ProfilePanelModel.h"
#include "session/DeviceSession.h"
#include "session/ProfileStore.h"
#include "session/ProfileTransfer.h"
#include "settings/SettingsPageModel.h"

#include <QCoro/QCoroTask>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::DeviceSession;
using pelmar::NotificationService;
using pelmar::Profile;
using pelmar::ProfilePanelModel;
using pelmar::ProfileStore;
using pelmar::ProfileTransfer;
using pelmar::Router;
using pelmar::SettingsPageModel;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::ScreenHarness;
using namespace pelmar::test;

namespace {

// Serves both as the device part of the page's address and as the end of the storage key, so the
// two must stay the same text.
const QString receiver = QStringLiteral("USB DONGLE");

// Null while the panel is not there.
ProfilePanelModel *panelModel(const ScreenHarness &ui)
{
    QQuickItem *panel = ui.find(QStringLiteral("profilesPanel"));
    return panel ? panel->property("model").value<ProfilePanelModel *>() : nullptr;
}

// The settings page of the receiver, with the connect flow finished.
bool openPage(ScreenHarness &ui)
{
    ui.router->navigate(Router::detailAddress(receiver));
    // The three waits run in this order, and a failed one ends the function. The settings block is
    // included because the tests use the session right afterwards, and the first row because it
    // shows that the list has been built.
    return QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("settingsHeader")) != nullptr; })
           && QTest::qWaitFor([&] { return pageSession(ui) && pageSession(ui)->mouseConfigInfo().has_value(); })
           && QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("profileRow_0")) != nullptr; });
}

// Finds the row by its position in the list, with the onboard profile at 0. The item may be
// replaced whenever the list changes, so a pointer from here should not be kept across such a
// change.
QQuickItem *row(const ScreenHarness &ui, int position)
{
    return ui.find(QStringLiteral("profileRow_%1").arg(position));
}

// Rows made anew after a list change stand in place once the list has laid
// them out; clicks before that would land on the wrong row.
bool rowsLaidOut(const ScreenHarness &ui, int count)
{
    // Expects rows of equal height without gaps: at a height of 40, the third row must stand at
    // 80. A missing row counts as not laid out, so this can be polled while rows are still being
    // made.
    for (int i = 0; i < count; ++i) {
        const QQuickItem *item = row(ui, i);
        if (!item || item->y() != i * item->height())
            return false;
    }
    return true;
}

// Reads the names from the storage and not from the model, which shows what was really saved. The
// order is that of the stored list. Without an entry the result is empty; text that is not valid
// JSON would throw.
QStringList storedNames(const ScreenHarness &ui)
{
    QStringList names;
    const std::optional<QString> text = ui.store.getItem(ProfileStore::storageKeyPrefix + receiver);
    if (!text)
        return names;
    for (const auto &profile : nlohmann::ordered_json::parse(text->toStdString()))
        names << QString::fromStdString(profile["name"].get<std::string>());
    return names;
}

// Profiles P1, P2, ... after the onboard one, up to `count` in all.
void fillTo(ProfileStore &store, int count)
{
    // Starts at 1 because the onboard profile already counts. A count of 6 adds P1 to P5, and a
    // count of 1 adds nothing.
    for (int i = 1; i < count; ++i)
        store.createProfile(QStringLiteral("P%1").arg(i), 0);
}

// What a screen reader is told: the control is off.
bool saysDisabled(QQuickItem *item)
{
    // Also false when the item has no accessible interface at all, so a negative answer alone does
    // not prove that the control is enabled.
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(item);
    return a11y && a11y->state().disabled;
}

// Types `text` into the focused item, one key at a time.
void typeText(QWindow *window, const QString &text)
{
    // Keys are sent as Latin-1 characters, so the text must not contain anything beyond that. They
    // go to whatever has the focus; callers first wait until that is the intended field.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The link dialog, a popup of the profiles panel.
QObject *linkDialog(const ScreenHarness &ui)
{
    // Searched among the panel's object children, because a popup is shown in the window's overlay
    // and not below the panel in the item tree.
    QQuickItem *panel = ui.find(QStringLiteral("profilesPanel"));
    return panel ? panel->findChild<QObject *>(QStringLiteral("linkApplicationDialog")) : nullptr;
}

QString topToastTitle()
{
    // Takes the title from row 0 of the notification model. An empty text means that no toast is
    // open.
    const NotificationService *toasts = NotificationService::instance();
    return toasts->rowCount() ? toasts->index(0).data(NotificationService::TitleRole).toString() : QString();
}

// Takes the second byte of each recorded frame as its command code. The cast to quint8 keeps codes
// of 128 and above from turning negative where char is signed.
QList<int> commandCodes(const QSignalSpy &frames)
{
    QList<int> codes;
    for (const QList<QVariant> &frame : frames)
        codes.append(quint8(frame.at(0).toByteArray().at(1)));
    return codes;
}

} // namespace

class ProfilesPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Done once for the process, before a test asks for the roles and names of items.
        pelmar::installAccessibleQuickItems();
        // The desktop entries and icons that name the open applications.
        qputenv("XDG_DATA_DIRS", DESKTOP_ENTRIES_FIXTURE "/system");
    }

    void cleanup()
    {
        NotificationService::instance()->closeAll();
        // Also drops the function that supplies the applications, so a list set by one link test
        // cannot appear in the next.
        ProfilePanelModel::setDesktop(false, {});
    }

    void listShowsTheActiveProfileInTheLanguage()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        QQuickItem *first = row(ui, 0);
        // The harness starts in Chinese, and the onboard profile's name is translated for display.
        QCOMPARE(ScreenHarness::textOf(itemUnder(first, QStringLiteral("profileName"))), QStringLiteral("板载配置"));
        QVERIFY(itemUnder(first, QStringLiteral("activeBar"))->isVisible());
        QCOMPARE(accessibleRole(first), QAccessible::ListItem);
        QCOMPARE(accessibleName(first), QStringLiteral("板载配置"));

        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        // The row is looked up again on each attempt, so the check also holds if the language
        // change replaces it.
        QTRY_COMPARE(ScreenHarness::textOf(itemUnder(row(ui, 0), QStringLiteral("profileName"))),
                     QStringLiteral("Onboard configuration"));
        QCOMPARE(accessibleName(ui.find(QStringLiteral("createProfileButton"))), QStringLiteral("Create"));
        QCOMPARE(accessibleRole(ui.find(QStringLiteral("createProfileButton"))), QAccessible::Button);
        QCOMPARE(accessibleName(ui.find(QStringLiteral("importProfileButton"))), QStringLiteral("Import"));
        QQuickItem *more = itemUnder(row(ui, 0), QStringLiteral("profileMore"));
        QCOMPARE(accessibleRole(more), QAccessible::Button);
        // The name of the "more" control includes the profile's shown name, which tells the rows'
        // otherwise equal buttons apart.
        QCOMPARE(accessibleName(more), QStringLiteral("More actions for Onboard configuration"));
    }

    void createThroughTheDialog()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));

        ui.click(ui.find(QStringLiteral("createProfileButton")));
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = visibleItem(ui, QStringLiteral("createNameField"))));
        // Typing before the field has the focus would send the keys elsewhere, so this wait must
        // come first.
        QTRY_COMPARE(ui.window->activeFocusItem(), field);
        typeText(ui.window, QStringLiteral("a:b"));
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("createMessage"))),
                 QStringLiteral("配置名称不能包含特殊字符"));
        // The counter includes refused characters as well: "a:b" counts as 3 of 20.
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("nameCounter"))), QStringLiteral("3/20"));
        // Confirm with a refused name keeps the dialog and the list.
        ui.click(ui.find(QStringLiteral("createConfirm")));
        QVERIFY(visibleItem(ui, QStringLiteral("createNameField")));
        // The onboard profile is stored under this fixed name; the translated one appears only on
        // the page.
        QCOMPARE(storedNames(ui), QStringList({"onboardConfig"}));
        // The field has the focus again for the correction.
        QTRY_COMPARE(ui.window->activeFocusItem(), field);

        // Three presses remove "a:b" completely, which exchanges the message about special
        // characters for the one about an empty name.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(ui.window, Qt::Key_Backspace);
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("createMessage"))),
                 ui.i18n.plain(QStringLiteral("lengthNotAllowEmpty")));
        typeText(ui.window, QStringLiteral("Work"));
        // With an acceptable name the message disappears, and Return then confirms just as the
        // button would.
        QVERIFY(!visibleItem(ui, QStringLiteral("createMessage")));
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("createNameField")));
        QCOMPARE(storedNames(ui), QStringList({"onboardConfig", "Work"}));
        QTRY_COMPARE(ScreenHarness::textOf(itemUnder(row(ui, 1), QStringLiteral("profileName"))), QStringLiteral("Work"));
        // Creating a profile does not activate it.
        QVERIFY(!itemUnder(row(ui, 1), QStringLiteral("activeBar"))->isVisible());
        QCOMPARE(topToastTitle(), ui.i18n.plain(QStringLiteral("createSuccess")));
    }

    void activatingSendsButtonsThenSettings()
    {
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        DeviceSession *session = pageSession(ui);
        ProfileStore &store = *session->profile();
        store.createProfile(QStringLiteral("Work"), 0);
        // Gives the second profile settings and buttons that differ from the mouse's, so that
        // activating it can be recognised in the firmware.
        pelmar::MouseConfig config = *store.profiles().at(1).defaultConfig();
        config.dpi1_value = 1100;
        store.updateMouseConfig(1, config);
        pelmar::ButtonTable keys = *store.profiles().at(1).mouseKeys();
        // Swaps one code between the first two buttons and leaves the rest of their entries alone.
        // The checks on the mouse's table below look for exactly this exchange.
        std::swap(keys[0].code1, keys[1].code1);
        store.updateMouseKeys(1, keys);
        // Kept for the return to the first profile at the end. Of this table 20 bytes are compared
        // there: five buttons of four bytes each.
        const QByteArray buttonsBefore = mouse->buttonTable();
        QTRY_VERIFY(rowsLaidOut(ui, 2));

        // Started after the page has connected, so the frames of the connection are not among
        // those counted.
        QSignalSpy frames(mouse, &MouseFirmware::frameReceived);
        // The active profile's name sends nothing.
        ui.click(itemUnder(row(ui, 0), QStringLiteral("profileName")));
        QCOMPARE(commandCodes(frames), QList<int>());

        ui.click(itemUnder(row(ui, 1), QStringLiteral("profileName")));
        // Busy while the mouse takes the profile.
        QVERIFY(visibleItem(ui, QStringLiteral("profileLoading")));
        // Both frames have gone out only when the panel is no longer busy; reading the list sooner
        // could find just the first.
        QTRY_VERIFY(!panelModel(ui)->isBusy());
        // Exact in number and order: one button table, then one settings block, and nothing else.
        QCOMPARE(commandCodes(frames), (QList<int>{pelmar::sim::command::keyTableWrite,
                                                   pelmar::sim::command::settingsWrite}));
        QCOMPARE(mouse->settings()->dpi_values[0], 1100);
        // The first two buttons swapped (entries of type, code1, code2, code3).
        QCOMPARE(int(mouse->buttonTable().at(1)), 2);
        // With four bytes per button, index 5 is 4 + 1, the first code of the second button.
        QCOMPARE(int(mouse->buttonTable().at(5)), 1);
        QCOMPARE(session->profileIndex(), 1);
        QTRY_VERIFY(itemUnder(row(ui, 1), QStringLiteral("activeBar"))->isVisible());
        QVERIFY(!itemUnder(row(ui, 0), QStringLiteral("activeBar"))->isVisible());

        // From the keyboard: the first row, Enter.
        frames.clear();
        // Activates the first profile again by keyboard, which must send the same two frames as
        // the click and restore the buttons.
        row(ui, 0)->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_COMPARE(session->profileIndex(), 0);
        QTRY_VERIFY(!panelModel(ui)->isBusy());
        QCOMPARE(commandCodes(frames), (QList<int>{pelmar::sim::command::keyTableWrite,
                                                   pelmar::sim::command::settingsWrite}));
        // The five assignable buttons as they were.
        QCOMPARE(mouse->buttonTable().left(20), buttonsBefore.left(20));
    }

    void createAndImportAreOffAtSix()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        ProfileStore &store = *pageSession(ui)->profile();
        // Six is the limit, with the onboard profile included.
        fillTo(store, 6);
        QTRY_VERIFY(!ui.find(QStringLiteral("createProfileButton"))->isEnabled());
        QTRY_VERIFY(rowsLaidOut(ui, 6));
        QVERIFY(!ui.find(QStringLiteral("importProfileButton"))->isEnabled());
        // A click on the disabled button must not open the dialog.
        ui.click(ui.find(QStringLiteral("createProfileButton")));
        QVERIFY(!visibleItem(ui, QStringLiteral("createNameField")));

        // Position 5 is the last row and holds P5, the name looked for in the question below.
        ui.click(itemUnder(row(ui, 5), QStringLiteral("profileMore")));
        QQuickItem *deleteItem = nullptr;
        QTRY_VERIFY((deleteItem = visibleItem(ui, QStringLiteral("menuDelete"))));
        ui.click(deleteItem);
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("deleteConfirm")));
        QVERIFY(ScreenHarness::textOf(ui.find(QStringLiteral("deleteQuestion"))).contains(QStringLiteral("P5")));
        ui.click(ui.find(QStringLiteral("deleteConfirm")));
        // Dropping to five profiles must make both buttons usable again without reopening the
        // page.
        QTRY_COMPARE(store.count(), 5);
        QTRY_VERIFY(ui.find(QStringLiteral("createProfileButton"))->isEnabled());
        QVERIFY(ui.find(QStringLiteral("importProfileButton"))->isEnabled());
        QCOMPARE(topToastTitle(), ui.i18n.plain(QStringLiteral("deleteSuccess")));
    }

    // A screen reader is told which controls are off, and pressing one
    // through it does nothing.
    void disabledControlsSayTheyAreDisabled()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        ProfileStore &store = *pageSession(ui)->profile();
        fillTo(store, 6);
        QTRY_VERIFY(rowsLaidOut(ui, 6));
        const auto disabled = [](QQuickItem *item) { return saysDisabled(item); };
        const auto enabled = [](QQuickItem *item) {
            // Asks for the interface as well, because saysDisabled is also false for an item that
            // has none.
            return QAccessible::queryAccessibleInterface(item) && !saysDisabled(item);
        };

        // Create and Import at six profiles.
        QQuickItem *create = ui.find(QStringLiteral("createProfileButton"));
        QTRY_VERIFY(disabled(create));
        QVERIFY(disabled(ui.find(QStringLiteral("importProfileButton"))));
        // An accessibility press does not pass through the pointer's route, so ignoring it while
        // disabled is checked separately from the click.
        QAccessible::queryAccessibleInterface(create)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QVERIFY(!visibleItem(ui, QStringLiteral("createNameField")));
        // Removes the last profile, P5, which leaves five and lifts the limit; P1 and P2 stay in
        // place for the steps below.
        store.delProfile(5);
        QTRY_VERIFY(enabled(create));
        QVERIFY(enabled(ui.find(QStringLiteral("importProfileButton"))));

        // The dimmed items of the first row's menu.
        QMetaObject::invokeMethod(itemUnder(row(ui, 0), QStringLiteral("profileMore")), "clicked");
        QQuickItem *renameItem = nullptr;
        QTRY_VERIFY((renameItem = visibleItem(ui, QStringLiteral("menuRename"))));
        // On the onboard profile Rename and Delete are off and Export stays usable.
        QVERIFY(disabled(renameItem));
        QVERIFY(disabled(visibleItem(ui, QStringLiteral("menuDelete"))));
        QVERIFY(enabled(visibleItem(ui, QStringLiteral("menuExport"))));
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("menuRename")));

        // The rename confirmation, dimmed while the name is taken.
        // The second row's Rename, pressed through the screen reader.
        QMetaObject::invokeMethod(itemUnder(row(ui, 1), QStringLiteral("profileMore")), "clicked");
        QTRY_VERIFY((renameItem = visibleItem(ui, QStringLiteral("menuRename"))));
        QVERIFY(enabled(renameItem));
        QAccessible::queryAccessibleInterface(renameItem)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = visibleItem(ui, QStringLiteral("renameNameField"))));
        QTRY_COMPARE(ui.window->activeFocusItem(), field);
        QQuickItem *confirm = ui.find(QStringLiteral("renameConfirm"));
        // The field opens with the profile's own name, and that must not count as taken.
        QVERIFY(enabled(confirm));
        // Selects the old name so that the typed text replaces it instead of being added to it.
        QTest::keyClick(ui.window, Qt::Key_A, Qt::ControlModifier);
        typeText(ui.window, QStringLiteral("P2"));
        // P2 is the name of the row below, so the confirmation goes off, and the press that
        // follows must leave the dialog open and P1 stored.
        QVERIFY(disabled(confirm));
        QAccessible::queryAccessibleInterface(confirm)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QVERIFY(visibleItem(ui, QStringLiteral("renameNameField")));
        QCOMPARE(storedNames(ui).at(1), QStringLiteral("P1"));
    }

    // Enter or Space on a profile row activates it; the rows are made anew,
    // and the focus stays on the row at that place.
    void focusStaysOnTheActivatedRow_data()
    {
        // The key is carried as an int and turned back into a Qt::Key when it is pressed.
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void focusStaysOnTheActivatedRow()
    {
        QFETCH(int, key);
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        ProfileStore &store = *pageSession(ui)->profile();
        store.createProfile(QStringLiteral("Work"), 0);
        store.createProfile(QStringLiteral("Game"), 0);
        QTRY_VERIFY(rowsLaidOut(ui, 3));

        // Kept for a comparison of addresses at the end only; the item may be gone by then and
        // must not be used.
        QQuickItem *before = row(ui, 1);
        before->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(ui.window, Qt::Key(key));
        QTRY_COMPARE(pageSession(ui)->profileIndex(), 1);
        QTRY_VERIFY(!panelModel(ui)->isBusy());
        QTRY_VERIFY(itemUnder(row(ui, 1), QStringLiteral("activeBar"))->isVisible());
        // Looks the row up on each attempt, because the replacement may appear, and take the
        // focus, after the profile has become active.
        QTRY_COMPARE(ui.window->activeFocusItem(), row(ui, 1));
        // The rows were made anew: the focus is on the new one.
        QVERIFY(row(ui, 1) != before);

        // Tab goes on from there: the row's "more" control, then the next row.
        QTest::keyClick(ui.window, Qt::Key_Tab);
        QCOMPARE(ui.window->activeFocusItem(), itemUnder(row(ui, 1), QStringLiteral("profileMore")));
        QTest::keyClick(ui.window, Qt::Key_Tab);
        QCOMPARE(ui.window->activeFocusItem(), row(ui, 2));
    }

    // Shift+Tab from the tab bar walks back through the profile rows.
    void shiftTabFromTheTabBarReachesTheRows()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        pageSession(ui)->profile()->createProfile(QStringLiteral("Work"), 0);
        QTRY_VERIFY(rowsLaidOut(ui, 2));

        ui.find(QStringLiteral("tab_mousekey"))->forceActiveFocus(Qt::TabFocusReason);
        // Going backwards, a row's "more" control comes before the row itself. The pointers can be
        // collected in advance because nothing in this test changes the list after this.
        const QList<QQuickItem *> expected{itemUnder(row(ui, 1), QStringLiteral("profileMore")), row(ui, 1),
                                           itemUnder(row(ui, 0), QStringLiteral("profileMore")), row(ui, 0)};
        for (QQuickItem *next : expected) {
            QTest::keyClick(ui.window, Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(ui.window->activeFocusItem(), next);
        }
    }

    void badImportsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        // "profiles" is how many profiles exist before the import, the onboard one included.
        QTest::addColumn<int>("profiles");
        QTest::addColumn<QString>("titleKey");

        Profile work = ProfileStore::defaultProfiles().constFirst();
        work.setName(QStringLiteral("Work"));
        QTest::newRow("not JSON") << QByteArray("not json at all") << 1 << "importFail";
        // A well-formed file whose device name does not match the receiver, so it is refused with
        // a message of its own.
        QTest::newRow("another device") << ProfileTransfer::exportFile(work, QStringLiteral("Pelmar Wired")) << 1
                                        << "notApplicable";
        // The file itself would fit this device; it is refused because six profiles are already
        // there.
        QTest::newRow("a seventh profile") << ProfileTransfer::exportFile(work, receiver) << 6 << "importFail";
    }

    void badImportsChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, profiles);
        QFETCH(QString, titleKey);

        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        ProfileStore &store = *pageSession(ui)->profile();
        fillTo(store, profiles);
        const QStringList before = storedNames(ui);
        // The complete stored text is kept besides the names, so a change to any other part of a
        // profile would be noticed too.
        const std::optional<QString> storedBefore = ui.store.getItem(store.storageKey());

        const QString path = ui.dataDirectory.filePath(QStringLiteral("picked.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out the buffered content before the panel opens the file by its path.
        file.close();
        // What the file dialog hands over when the user picks the file.
        QVERIFY(QMetaObject::invokeMethod(panelModel(ui), "importFile", Q_ARG(QUrl, QUrl::fromLocalFile(path))));

        QCOMPARE(ui.store.getItem(store.storageKey()), storedBefore);
        QCOMPARE(storedNames(ui), before);
        QCOMPARE(topToastTitle(), ui.i18n.plain(titleKey));
        // The toast shows on the page, clear of the header.
        QQuickItem *title = nullptr;
        QTRY_VERIFY((title = visibleItem(ui, QStringLiteral("toastTitle"))));
        QCOMPARE(ScreenHarness::textOf(title), ui.i18n.plain(titleKey));
        // Measured in scene coordinates, so the position counts from the top of the window and not
        // from the toast.
        QVERIFY(title->mapToScene(QPointF(0, 0)).y() >= 60);
    }

    void renameAndMenuFromTheKeyboard()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        // Chosen before loading, as the menu item and the toast are compared with their English
        // texts.
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        ProfileStore &store = *pageSession(ui)->profile();
        store.createProfile(QStringLiteral("Work"), 0);
        store.createProfile(QStringLiteral("Game"), 0);

        // The first row's menu offers Export only.
        QQuickItem *firstMore = nullptr;
        // Adding profiles replaces the rows, so the control is waited for before it gets the
        // focus.
        QTRY_VERIFY((firstMore = itemUnder(row(ui, 0), QStringLiteral("profileMore"))));
        firstMore->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Return);
        QQuickItem *renameItem = nullptr;
        QTRY_VERIFY((renameItem = visibleItem(ui, QStringLiteral("menuRename"))));
        QVERIFY(!renameItem->isEnabled());
        QVERIFY(!visibleItem(ui, QStringLiteral("menuDelete"))->isEnabled());
        // With Rename and Delete off, the focus goes straight to Export. In the next row's menu,
        // where Rename is on, it starts there.
        QTRY_COMPARE(ui.window->activeFocusItem(), visibleItem(ui, QStringLiteral("menuExport")));
        QCOMPARE(accessibleRole(renameItem), QAccessible::MenuItem);
        QCOMPARE(accessibleName(renameItem), QStringLiteral("Rename"));
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("menuRename")));

        // Row 1: menu, Rename, a name taken by another profile, then a free one.
        itemUnder(row(ui, 1), QStringLiteral("profileMore"))->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_COMPARE(ui.window->activeFocusItem(), visibleItem(ui, QStringLiteral("menuRename")));
        QTest::keyClick(ui.window, Qt::Key_Return);
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = visibleItem(ui, QStringLiteral("renameNameField"))));
        QCOMPARE(ScreenHarness::textOf(field), QStringLiteral("Work"));
        QTRY_COMPARE(ui.window->activeFocusItem(), field);
        QVERIFY(ui.find(QStringLiteral("renameConfirm"))->isEnabled());
        QTest::keyClick(ui.window, Qt::Key_A, Qt::ControlModifier);
        typeText(ui.window, QStringLiteral("Game"));
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("renameMessage"))), QStringLiteral("IsHave"));
        QVERIFY(!ui.find(QStringLiteral("renameConfirm"))->isEnabled());
        // Turns "Game" into "Gam:", a free name. Renaming takes the colon, which the create dialog
        // refuses.
        QTest::keyClick(ui.window, Qt::Key_Backspace);
        typeText(ui.window, QStringLiteral(":"));
        QVERIFY(ui.find(QStringLiteral("renameConfirm"))->isEnabled());
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("renameNameField")));
        // The renamed profile keeps its position between the other two.
        QCOMPARE(storedNames(ui), QStringList({"onboardConfig", "Gam:", "Game"}));
        QCOMPARE(topToastTitle(), QStringLiteral("Name modification successful"));
    }

    void deletingTheActiveProfileIsRefused()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        DeviceSession *session = pageSession(ui);
        session->profile()->createProfile(QStringLiteral("Work"), 0);
        // Makes Work the active profile in both the session and its store, without going through
        // the panel and the mouse.
        session->setProfileIndex(1);
        session->profile()->activeProfile(1);
        QTRY_VERIFY(rowsLaidOut(ui, 2));

        ui.click(itemUnder(row(ui, 1), QStringLiteral("profileMore")));
        QQuickItem *deleteItem = nullptr;
        QTRY_VERIFY((deleteItem = visibleItem(ui, QStringLiteral("menuDelete"))));
        ui.click(deleteItem);
        // The refusal comes as a toast in place of the question, so the confirmation must never
        // have opened and both profiles stay stored.
        QCOMPARE(topToastTitle(), ui.i18n.plain(QStringLiteral("noAllowDel")));
        QVERIFY(!visibleItem(ui, QStringLiteral("deleteConfirm")));
        QCOMPARE(storedNames(ui), QStringList({"onboardConfig", "Work"}));
    }

    // The export dialog opens in an existing folder and lists the folder
    // its file name is in, also when there is no Downloads folder.
    void exportDialogListsTheFolderItNames()
    {
        // Declared first and so removed last: the harness is gone and the environment restored
        // before the folder is deleted.
        QTemporaryDir home;
        // This home gets a Documents folder and no Downloads, which is the case the dialog has to
        // cope with.
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        // Qt finds the user's folders through a file in the configuration directory. Left alone,
        // this variable could lead back to real folders outside the temporary home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
        });

        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        QQuickItem *panel = ui.find(QStringLiteral("profilesPanel"));
        // Functions written in QML take their arguments as QVariant, so the position has to be
        // passed as one. Position 0 is the onboard profile.
        QVERIFY(QMetaObject::invokeMethod(panel, "openExport", Q_ARG(QVariant, 0)));
        QObject *dialog = panel->findChild<QObject *>(QStringLiteral("exportFileDialog"));
        QVERIFY(dialog);
        const QString documents = QDir(home.path()).filePath(QStringLiteral("Documents"));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(QFileInfo(dialog->property("selectedFile").toUrl().toLocalFile()).absolutePath(), documents);
        QCOMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), documents);
        // What the dialog lists.
        QObject *shown = nullptr;
        // A popup in the window's overlay, whose item belongs to the popup.
        QObjectList candidates;
        for (QQuickItem *layer : ui.window->contentItem()->childItems()) {
            for (QQuickItem *item : layer->childItems())
                candidates.append(item->parent());
        }
        for (QObject *object : candidates) {
            // The class is private to Qt, so it is recognised by name. An item need not have a
            // parent object, hence the null check.
            if (object && object->inherits("QQuickFileDialogImpl"))
                shown = object;
        }
        QVERIFY(shown);
        // Polled, because the dialog on screen may take over the folder later than the object that
        // was asked to open it.
        QTRY_COMPARE(shown->property("currentFolder").toUrl().toLocalFile(), documents);
        // Opening the dialog must not create the missing folder either.
        QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("Downloads"))));
        QMetaObject::invokeMethod(dialog, "reject");
    }

    // The link dialog lists the open applications with the desktop's names
    // and icons (a glyph where there is none); choosing one links it.
    void linkDialogOffersTheOpenApplications()
    {
        // The lambda captures nothing: a coroutine that used captures would depend on the lambda
        // object still existing when it resumes.
        ProfilePanelModel::setDesktop(true, []() -> QCoro::Task<pelmar::AppLinks> {
            co_return pelmar::AppLinks{{QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr")},
                                       {QStringLiteral("blender"), QStringLiteral("Blender")}};
        });
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        QVERIFY(openPage(ui));
        pageSession(ui)->profile()->createProfile(QStringLiteral("Work"), 0);
        QTRY_VERIFY(row(ui, 1));
        // Asks for the dialog as the row does, without the way through its menu.
        QVERIFY(QMetaObject::invokeMethod(row(ui, 1), "linkRequested"));

        QQuickItem *firefox = nullptr;
        QTRY_VERIFY((firefox = visibleItem(ui, QStringLiteral("openApplication_0"))));
        QQuickItem *blender = visibleItem(ui, QStringLiteral("openApplication_1"));
        QVERIFY(blender);
        QCOMPARE(accessibleRole(firefox), QAccessible::Button);
        // When the desktop knows a name for the application, it is read out with the identifier in
        // brackets. For blender, whose icon is not found either, the identifier stands alone.
        QCOMPARE(accessibleName(firefox), QStringLiteral("Link to Firefox ESR (firefox-esr)"));
        QCOMPARE(accessibleName(blender), QStringLiteral("Link to blender"));
        QQuickItem *icon = itemUnder(firefox, QStringLiteral("applicationIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->property("source").toString(), QStringLiteral("firefox-esr"));
        QVERIFY(icon->property("found").toBool());
        QVERIFY(!itemUnder(blender, QStringLiteral("applicationIcon"))->property("found").toBool());
        // The first application must have the focus before Down is pressed, otherwise the key
        // would not lead to the second.
        QTRY_COMPARE(ui.window->activeFocusItem(), firefox);

        // Down and Return, as a keyboard user would.
        QTest::keyClick(ui.window, Qt::Key_Down);
        QCOMPARE(ui.window->activeFocusItem(), blender);
        QTest::keyClick(ui.window, Qt::Key_Return);
        QTRY_VERIFY(!linkDialog(ui)->property("visible").toBool());
        const QList<pelmar::AppLink> links = pageSession(ui)->profile()->profiles().at(1).appLinks();
        // The stored link holds both strings of the chosen application, not the name shown in the
        // dialog.
        QCOMPARE(links, (QList<pelmar::AppLink>{{QStringLiteral("blender"), QStringLiteral("Blender")}}));
    }

    // The file picker's answer: an executable is linked and the dialog
    // closes; anything else says why, stores nothing and keeps the dialog
    // open for another choice.
    void linkDialogFilePicker_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("toastKey");
        // The toast key stays empty here because the test returns before it looks at the toast of
        // a linked file.
        QTest::newRow("executable") << "game" << true << "";
        QTest::newRow("not executable") << "notes.txt" << false << "linkNotExecutable";
        QTest::newRow("missing") << "gone" << false << "linkFileMissing";
    }

    void linkDialogFilePicker()
    {
        QFETCH(QString, file);
        QFETCH(bool, linked);
        QFETCH(QString, toastKey);
        QTemporaryDir folder;
        QFile game(folder.filePath(QStringLiteral("game")));
        QVERIFY(game.open(QIODevice::WriteOnly));
        game.write("#!/bin/sh\n");
        game.close();
        // The execute permission is what separates this file from notes.txt, which is created
        // without it. The third name, "gone", is never created.
        QVERIFY(game.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile notes(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();

        // No open applications are offered, so the executable picker is the way left to link one.
        ProfilePanelModel::setDesktop(true, []() -> QCoro::Task<pelmar::AppLinks> { co_return pelmar::AppLinks{}; });
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openPage(ui));
        pageSession(ui)->profile()->createProfile(QStringLiteral("Game"), 0);
        QTRY_VERIFY(row(ui, 1));
        QVERIFY(QMetaObject::invokeMethod(row(ui, 1), "linkRequested"));
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("linkChooseExecutable")));
        // Keeps the stored text from before the choice, so that a refused file can be shown to
        // have changed nothing.
        const QString before = ui.store.getItem(ProfileStore::storageKeyPrefix + receiver).value_or(QString());

        ui.click(ui.find(QStringLiteral("linkChooseExecutable")));
        QObject *dialog = linkDialog(ui);
        QVERIFY(dialog);
        QObject *picker = dialog->findChild<QObject *>(QStringLiteral("executableFileDialog"));
        QVERIFY(picker);
        // Waiting for the picker shows that the button really opens it. It is then dismissed, and
        // the chosen file is handed to the dialog directly.
        QTRY_VERIFY(picker->property("visible").toBool());
        // What the picker hands over when the user accepts (its own choosing is Qt's).
        QVERIFY(QMetaObject::invokeMethod(picker, "reject"));
        QVERIFY(QMetaObject::invokeMethod(dialog, "linkPicked", Q_ARG(QVariant, QUrl::fromLocalFile(folder.filePath(file)))));

        const QList<pelmar::AppLink> links = pageSession(ui)->profile()->profiles().at(1).appLinks();
        if (linked) {
            QTRY_VERIFY(!dialog->property("visible").toBool());
            // The executable is linked by its file name without the folder, and the second string
            // of the link stays empty.
            QCOMPARE(links, (QList<pelmar::AppLink>{{QStringLiteral("game"), QString()}}));
            return;
        }
        // Just the refused files get here. The toast gives the reason, no link is made, and the
        // dialog stays open for another choice.
        QTRY_COMPARE(topToastTitle(), ui.i18n.plain(toastKey));
        QVERIFY(links.isEmpty());
        QCOMPARE(ui.store.getItem(ProfileStore::storageKeyPrefix + receiver).value_or(QString()), before);
        QVERIFY(dialog->property("visible").toBool());
    }
};

// Windows, focus and simulated keys need a GUI application, which this macro creates before
// running the tests.
QTEST_MAIN(ProfilesPanelTest)
#include "profiles_panel.moc"
