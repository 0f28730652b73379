// The performance tab, basic and full panel, in both languages.

#include "../screen_shots.h"
#include "../settings_tab.h"

#include "device/sim/SimulatedMousePreset.h"

namespace {

bool panelShots(const QString &folder, const pelmar::sim::SimulatedMousePreset &preset, const QString &name)
{
    pelmar::test::ScreenHarness ui;
    pelmar::sim::MouseFirmware *firmware = ui.addMouse(preset);
    firmware->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens())
        return false;
    bool ok = pelmar::test::openSettingsTab(ui, firmware, QStringLiteral("mouseconfig"));
    pelmar::test::runFor(1000);
    ok = ok && pelmar::test::saveWindow(ui, folder, name + QStringLiteral(".png"));
    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    pelmar::test::runFor(500);
    ok = ok && pelmar::test::saveWindow(ui, folder, name + QStringLiteral("_en.png"));
    return ok;
}

bool performanceShots(const QString &folder)
{
    using pelmar::sim::SimulatedMousePreset;
    const bool basic = panelShots(folder, SimulatedMousePreset::dongle(), QStringLiteral("performance_basic"));
    const bool full = panelShots(folder, SimulatedMousePreset::full(), QStringLiteral("performance_full"));
    return basic && full;
}

const pelmar::test::ShotSet performanceSet(QStringLiteral("performance"), performanceShots);

} // namespace
