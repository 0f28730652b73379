// The performance tab, basic and full panel, in both languages.

#include "../screen_shots.h"
#include "../settings_tab.h"

#include "device/sim/SimulatedMousePreset.h"

namespace {

// Takes two pictures from one harness: the panel in the starting language, then again after a live
// switch to English with "_en" added to the name. Once a step has failed, no further picture is
// saved.
bool panelShots(const QString &folder, const pelmar::sim::SimulatedMousePreset &preset, const QString &name)
{
    pelmar::test::ScreenHarness ui;
    pelmar::sim::MouseFirmware *firmware = ui.addMouse(preset);
    // The battery level is set here so that the pictures do not depend on the preset's own value.
    firmware->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens())
        return false;
    bool ok = pelmar::test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig"));
    // Lets the event loop run so the page can finish loading and drawing before the window is
    // saved.
    pelmar::test::runFor(1000);
    ok = ok && pelmar::test::saveWindow(ui, folder, name + QStringLiteral(".png"));
    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    pelmar::test::runFor(500);
    ok = ok && pelmar::test::saveWindow(ui, folder, name + QStringLiteral("_en.png"));
    return ok;
}

// The full panel in a window of 800 x 600, smaller than the page's layout:
// the page scrolls, and the focused e-sports switch (the panel's last
// control) is scrolled into sight.
bool smallWindowShots(const QString &folder)
{
    pelmar::test::ScreenHarness ui;
    pelmar::sim::MouseFirmware *firmware = ui.addMouse(pelmar::sim::SimulatedMousePreset::full());
    if (!ui.load() || !ui.showsScreens())
        return false;
    ui.window->resize(800, 600);
    bool ok = pelmar::test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig"));
    // Looked up only if the tab opened. Without the switch there is nothing to scroll to, so the
    // function gives up before saving a picture.
    QQuickItem *toggle = ok ? pelmar::test::itemUnder(ui.find(QStringLiteral("esportsSwitch")), QStringLiteral("switch"))
                            : nullptr;
    if (!toggle)
        return false;
    toggle->forceActiveFocus(Qt::TabFocusReason);
    pelmar::test::runFor(1000);
    ok = pelmar::test::saveWindow(ui, folder, QStringLiteral("performance_small_window.png"));
    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    pelmar::test::runFor(500);
    return ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("performance_small_window_en.png"));
}

bool performanceShots(const QString &folder)
{
    using pelmar::sim::SimulatedMousePreset;
    // The three results are kept in variables and combined at the end. Joined directly with &&,
    // the first failure would skip the remaining pictures.
    const bool basic = panelShots(folder, SimulatedMousePreset::dongle(), QStringLiteral("performance_basic"));
    const bool full = panelShots(folder, SimulatedMousePreset::full(), QStringLiteral("performance_full"));
    const bool small = smallWindowShots(folder);
    return basic && full && small;
}

// Constructed at program start with the set's name and its function; nothing in this file calls
// performanceShots directly.
const pelmar::test::ShotSet performanceSet(QStringLiteral("performance"), performanceShots);

} // namespace
