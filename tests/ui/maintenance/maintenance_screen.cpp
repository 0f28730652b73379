/*
 * Drives the Others tab of the settings page through a real window and a simulated mouse, with
 * clicks and key presses, and checks what ends up in the mouse and on screen. Each test builds its
 * own harness, adds a mouse, loads the screens and then navigates, in that order, so the mouse
 * exists before the page asks for it. Results arrive through the event loop, so most checks on
 * them poll instead of comparing once. The notification service is the one object the tests share.
 */
#include "home_harness.h"
#include "window_queries.h"

#include "components/NotificationService.h"
#include "device/link/ConnectedMouse.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/SimulatedMousePreset.h"
#include "device/sim/StoredSettings.h"
#include "session/DeviceSession.h"
#include "settings/SettingsPageModel.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked QML plugin by its class name, so the linker keeps it and Qt
// registers its types at startup; without it the imports in the screens could not be resolved from
// the executable.
Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::DeviceSession;
using pelmar::NotificationService;
using pelmar::Router;
using pelmar::SettingsPageModel;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::ScreenHarness;
using namespace pelmar::test;

namespace {

// The settings page of the receiver, connected, on the Others tab.
bool openMaintenance(ScreenHarness &ui)
{
    ui.router->navigate(Router::detailAddress(QStringLiteral("USB DONGLE")));
    if (!QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("settingsHeader")) != nullptr; }))
        return false;
    // The header can be visible before the settings have been read from the mouse.
    // changeTheMouse() dereferences mouseConfigInfo() without a check, so it relies on this wait
    // having succeeded.
    if (!QTest::qWaitFor([&] { return pageSession(ui) && pageSession(ui)->mouseConfigInfo().has_value(); }))
        return false;
    ui.click(ui.find(QStringLiteral("tab_mousesetting")));
    // The button exists on screen only once the tab has switched, so returning true means callers
    // can click it straight away.
    return QTest::qWaitFor([&] { return visibleItem(ui, QStringLiteral("restoreButton")) != nullptr; });
}

// Puts other settings and buttons in the mouse, through a link of its own.
bool changeTheMouse(ScreenHarness &ui, MouseFirmware *mouse)
{
    // Registers the same simulated mouse a second time to get an address of its own. Writing there
    // bypasses the session behind the page, so the change does not pass through the code under
    // test.
    const QString address = ui.registry.registerDevice(ui.backend.device(mouse)).address;
    pelmar::ConnectedMouse direct(pelmar::CommandChannel::create(ui.link, address));
    // Starts from a copy of the session's settings, so the block written back differs from them in
    // the first DPI value only.
    pelmar::MouseConfig config = *pageSession(ui)->mouseConfigInfo();
    config.dpi1_value = 1000;
    QCoro::waitFor(direct.setMouseConfigData(config));
    pelmar::ButtonTable keys = pageSession(ui)->mouseKeys();
    // Swaps one field of the first two entries and keeps the rest of the table. The result differs
    // from the factory table only if the two codes differ, which the caller checks by comparing
    // tables.
    std::swap(keys[0].code1, keys[1].code1);
    QCoro::waitFor(direct.setMouseKeys(keys));
    // Reads the mouse's memory, not the session, to prove the write arrived. settings() can be
    // empty, hence the test before the arrow. Only the DPI value is covered here, not the buttons.
    return mouse->settings() && mouse->settings()->dpi_values[0] == 1000;
}

} // namespace

class MaintenanceScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after each test function and each data row, even a failed one. The service outlives
        // the harness, so a toast left behind would upset the next rowCount() check.
        NotificationService::instance()->closeAll();
    }

    void restoreThroughTheDialogWithTheKeyboard()
    {
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        // Taken before anything writes to the mouse, as the reference for both the changed and the
        // restored table.
        const QByteArray factoryButtons = mouse->buttonTable();
        LOAD_SCREENS(ui);
        QVERIFY(openMaintenance(ui));
        QVERIFY(changeTheMouse(ui, mouse));
        QVERIFY(mouse->buttonTable() != factoryButtons);

        ui.click(ui.find(QStringLiteral("restoreButton")));
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("restoreConfirmButton")));
        // Restore holds the focus, so Enter confirms.
        QTRY_COMPARE(ui.window->activeFocusItem(), ui.find(QStringLiteral("restoreConfirmButton")));
        // The expected text comes from the harness's own translations, so the check does not
        // depend on which language is active.
        QCOMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("restoreDialogBody"))),
                 ui.i18n.plain(QStringLiteral("resetConfirm")));
        QTest::keyClick(ui.window, Qt::Key_Return);

        // The toast marks the end of the restore. The memory is read only after this wait and the
        // closing of the dialog, since the key press returns before the frames have been
        // exchanged.
        QTRY_COMPARE(NotificationService::instance()->rowCount(), 1);
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("restoreConfirmButton")));
        // The mouse's own memory holds the factory block and buttons.
        const std::optional<pelmar::sim::StoredSettings> settings = mouse->settings();
        QVERIFY(settings);
        // changeTheMouse() had put 1000 in the first slot, so 800 there shows that the restore
        // really wrote.
        QCOMPARE(settings->dpi_values, (std::array<int, 6>{800, 1200, 1600, 2400, 3200, 6400}));
        QCOMPARE(settings->dpi_index, 2);
        QCOMPARE(mouse->buttonTable(), factoryButtons);
        const QModelIndex toast = NotificationService::instance()->index(0);
        QCOMPARE(toast.data(NotificationService::TitleRole).toString(),
                 ui.i18n.plain(QStringLiteral("restoreFactorySetting")));
        QCOMPARE(toast.data(NotificationService::DescriptionRole).toString(),
                 ui.i18n.plain(QStringLiteral("mouseReset")));
    }

    void escapeAndCancelChangeNothing_data()
    {
        // The column name and type must match the QFETCH in the test. The plain literals below are
        // stored as QString by QTestData.
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        // The focus moved inside the dialog first: Escape still reaches it.
        QTest::newRow("Tab, then Escape") << "Tab Escape";
        QTest::newRow("Cancel") << "Cancel";
    }

    void escapeAndCancelChangeNothing()
    {
        QFETCH(QString, how);
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openMaintenance(ui));
        // Created after the page has loaded, so the frames that read the settings are not counted.
        // From here on a frame of any kind reaching the mouse makes the final count differ from 0.
        QSignalSpy frames(mouse, &MouseFirmware::frameReceived);

        // From the keyboard: the focused Restore button opens the dialog.
        ui.find(QStringLiteral("restoreButton"))->forceActiveFocus();
        QTest::keyClick(ui.window, Qt::Key_Space);
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("restoreConfirmButton")));
        if (how == QLatin1String("Cancel")) {
            ui.click(ui.find(QStringLiteral("restoreCancelButton")));
        } else {
            // The row "Tab Escape" sends both keys, while "Escape" skips this branch and sends
            // only the second one.
            if (how.startsWith(QLatin1String("Tab")))
                QTest::keyClick(ui.window, Qt::Key_Tab);
            QTest::keyClick(ui.window, Qt::Key_Escape);
        }
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("restoreConfirmButton")));
        QCOMPARE(frames.size(), 0);
        QCOMPARE(NotificationService::instance()->rowCount(), 0);
        // The page is still there (Escape did not leave it).
        QCOMPARE(ui.router->page(), Router::Page::Settings);

        // And it opens again.
        ui.click(ui.find(QStringLiteral("restoreButton")));
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("restoreConfirmButton")));
    }

    void columnWidthFollowsTheWindow()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::dongle());
        LOAD_SCREENS(ui);
        QVERIFY(openMaintenance(ui));
        QQuickItem *column = ui.find(QStringLiteral("maintenanceColumn"));
        ui.window->resize(1500, ui.window->height());
        // Letting the width settle at 600 first gives the next resize a known start: right after
        // it the column must still be wider than 512.
        QTRY_COMPARE(column->width(), 600.0);
        ui.window->resize(1400, ui.window->height());
        // It moves there over 0.3 s rather than at once.
        QVERIFY(column->width() > 512.0);
        QTRY_COMPARE(column->width(), 512.0);
    }

    void firmwareVersionsAndAccessibleNames()
    {
        ScreenHarness ui;
        MouseFirmware *mouse = ui.addMouse(SimulatedMousePreset::dongle());
        // Set before the screens load, so this is the version the session reads when it connects.
        QVERIFY(mouse->setFirmwareVersion(QStringLiteral("2.1.7")));
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        LOAD_SCREENS(ui);
        QVERIFY(openMaintenance(ui));

        QTRY_COMPARE(ScreenHarness::textOf(ui.find(QStringLiteral("rowTitleValue"))), QStringLiteral("2.1.7"));
        QQuickItem *firmwareRow = ui.find(QStringLiteral("firmwareRow"));
        const QList<QQuickItem *> tips = ScreenHarness::findAllUnder(firmwareRow, QStringLiteral("rowTip"));
        // On a receiver the row shows two versions, one in the title and one in the tip. value(0)
        // yields a null pointer for an empty list where at(0) would assert.
        QCOMPARE(ScreenHarness::textOf(tips.value(0)), QStringLiteral("Receiver firmware version"));
        QCOMPARE(ScreenHarness::textOf(ScreenHarness::findAllUnder(firmwareRow, QStringLiteral("rowTipValue")).value(0)),
                 QStringLiteral("2.1.7"));

        QQuickItem *button = ui.find(QStringLiteral("restoreButton"));
        QCOMPARE(accessibleRole(button), QAccessible::Button);
        QCOMPARE(accessibleName(button), QStringLiteral("Restore"));
        ui.click(button);
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("restoreConfirmButton")));
        QCOMPARE(accessibleName(ui.find(QStringLiteral("restoreConfirmButton"))), QStringLiteral("Restore"));
        QCOMPARE(accessibleName(ui.find(QStringLiteral("restoreCancelButton"))), QStringLiteral("Cancel"));
        // The dialog itself: the item that holds its body.
        QQuickItem *dialog = ui.find(QStringLiteral("restoreDialogBody"))->parentItem();
        QCOMPARE(accessibleRole(dialog), QAccessible::Dialog);
        QCOMPARE(accessibleName(ui.find(QStringLiteral("restoreDialogTitle"))), QStringLiteral("Restore factory settings"));

        // Tab moves between the two buttons inside the dialog.
        QTest::keyClick(ui.window, Qt::Key_Tab);
        // Restore has the focus when the dialog opens, so a single Tab lands on Cancel, and Space
        // then presses it and closes the dialog without a restore.
        QCOMPARE(ui.window->activeFocusItem(), ui.find(QStringLiteral("restoreCancelButton")));
        QTest::keyClick(ui.window, Qt::Key_Space);
        QTRY_VERIFY(!visibleItem(ui, QStringLiteral("restoreConfirmButton")));

        // A language change reaches the texts.
        ui.i18n.changeLanguage(QStringLiteral("zh_CN"));
        // Uses the button pointer found before the switch: the name has to change on the existing
        // item, without reloading the page.
        QCOMPARE(accessibleName(button), ui.i18n.plain(QStringLiteral("factoryRecovery")));
    }

    void cableShowsTheMouseVersionOnly()
    {
        ScreenHarness ui;
        ui.addMouse(SimulatedMousePreset::cable());
        LOAD_SCREENS(ui);
        ui.router->navigate(Router::detailAddress(QString()));
        QTRY_VERIFY(visibleItem(ui, QStringLiteral("settingsHeader")));
        // The session reports its mode as this fixed Chinese text whatever the interface language,
        // so it is not looked up in the translations.
        QTRY_VERIFY(pageSession(ui) && pageSession(ui)->connectMode() == QStringLiteral("有线连接"));
        ui.click(ui.find(QStringLiteral("tab_mousesetting")));
        QQuickItem *firmwareRow = ui.find(QStringLiteral("firmwareRow"));
        QTRY_COMPARE(ScreenHarness::textOf(ScreenHarness::findAllUnder(firmwareRow, QStringLiteral("rowTitleValue")).value(0)),
                     pageSession(ui)->deviceVersion());
        // On a cable the tip value stays in the item tree and is merely hidden. The lookup has to
        // find it there, because the result is dereferenced.
        QVERIFY(!ScreenHarness::findAllUnder(firmwareRow, QStringLiteral("rowTipValue")).value(0)->isVisible());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below it.
QTEST_MAIN(MaintenanceScreenTest)
#include "maintenance_screen.moc"
