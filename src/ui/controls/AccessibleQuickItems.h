#pragma once

namespace pelmar {

// Makes the accessible interface of every Qt Quick item tell the truth about
// two things Qt Quick 6.4 gets wrong:
// - the enabled state: every item reports itself enabled, so a screen reader
//   offered Create at six profiles or a dimmed menu item as usable;
// - the role a shared control declares in its `accessibleRole` property: a
//   control reports its template's role whatever Accessible.role says, so a
//   check box the model owns (not checkable, so that Qt never ticks it
//   itself) answered as a push button, and tabs built on buttons as buttons.
// Call once before the window is made; later calls do nothing.
void installAccessibleQuickItems();

} // namespace pelmar
