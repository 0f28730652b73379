// The DPI tab in both languages, over the simulated mouse on its receiver.

#include "../screen_shots.h"
#include "../settings_tab.h"

#include "device/sim/SimulatedMousePreset.h"

namespace {

// Saves one picture per language from a single window: the settings page is opened once and only
// the language changes in between. Once a step fails, ok stays false and no later picture is
// saved, though the waits still run.
bool dpiShots(const QString &folder)
{
    pelmar::test::ScreenHarness ui;
    pelmar::sim::MouseFirmware *firmware = ui.addMouse(pelmar::sim::SimulatedMousePreset::dongle());
    firmware->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens())
        return false;
    bool ok = pelmar::test::openSettingsTab(ui, firmware, QStringLiteral("mousedpi"));
    pelmar::test::runFor(1000);
    ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("dpi.png"));
    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    // Lets the retranslated window redraw before it is saved.
    pelmar::test::runFor(500);
    ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("dpi_en.png"));
    return ok;
}

const pelmar::test::ShotSet dpiSet(QStringLiteral("dpi"), dpiShots);

} // namespace
