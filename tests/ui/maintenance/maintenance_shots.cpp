// The Others tab, in both languages, and its confirmation dialog.

#include "screen_shots.h"

#include "device/sim/SimulatedMousePreset.h"

namespace {

using pelmar::test::runFor;
using pelmar::test::saveWindow;
using pelmar::test::ScreenHarness;

// Returns false for an item that does not exist yet, so it can be polled while the page is still
// being built.
bool visible(const ScreenHarness &ui, const QString &objectName)
{
    QQuickItem *item = ui.find(objectName);
    return item && item->isVisible();
}

// Returns false at once if loading fails. Later, the first failure turns ok false and skips the
// remaining saves, though the clicks still run.
bool maintenanceShots(const QString &folder)
{
    ScreenHarness ui;
    pelmar::sim::MouseFirmware *mouse = ui.addMouse(pelmar::sim::SimulatedMousePreset::dongle());
    mouse->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens())
        return false;
    ui.window->resize(1440, 900);
    ui.router->navigate(pelmar::Router::detailAddress(QStringLiteral("USB DONGLE")));
    bool ok = QTest::qWaitFor([&] { return visible(ui, QStringLiteral("settingsHeader")); }, 10000);
    runFor(1500);
    ui.click(ui.find(QStringLiteral("tab_mousesetting")));
    runFor(800);
    ok = ok && saveWindow(ui, folder, QStringLiteral("maintenance.png"));

    ui.click(ui.find(QStringLiteral("restoreButton")));
    runFor(600);
    ok = ok && saveWindow(ui, folder, QStringLiteral("maintenance_dialog.png"));
    // Closes the dialog so that the next picture shows the tab alone.
    QTest::keyClick(ui.window, Qt::Key_Escape);
    runFor(400);

    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    // The column is 600 wide from a window width of 1440 and 512 below it, so the two sizes used
    // here picture both layouts.
    ui.window->resize(1300, 900);
    runFor(800);
    ok = ok && saveWindow(ui, folder, QStringLiteral("maintenance_en.png"));
    ui.click(ui.find(QStringLiteral("restoreButton")));
    runFor(600);
    ok = ok && saveWindow(ui, folder, QStringLiteral("maintenance_dialog_en.png"));
    return ok;
}

// A namespace-scope object, constructed during static initialisation, so nothing here has to call
// maintenanceShots().
const pelmar::test::ShotSet maintenanceSet(QStringLiteral("maintenance"), maintenanceShots);

} // namespace
