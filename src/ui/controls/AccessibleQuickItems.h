#pragma once

namespace pelmar {

// Makes the accessible interface of every Qt Quick item report the item's
// enabled state. Qt Quick 6.4 reports every item as enabled, so a screen
// reader offered Create at six profiles or a dimmed menu item as usable.
// Call once before the window is made; later calls do nothing.
void installAccessibleEnabledState();

} // namespace pelmar
