#pragma once

#include <QString>

class QMenu;

namespace pelmar {

class DemoMouse;

// Adds the "simulated mouse" submenu to a tray menu: press the DPI button,
// cable or receiver, battery level, charging, unplug or replug. Its texts
// follow the interface language `lang` ("zh_CN" or "en_US"). The tray
// rebuilds its menu on every language change, so call this each time.
void addDemoMenu(QMenu &trayMenu, DemoMouse &mouse, const QString &lang);

} // namespace pelmar
