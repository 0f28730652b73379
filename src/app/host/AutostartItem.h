#pragma once

#include <QString>

class QAction;
class QMenu;

namespace pelmar {

// Adds the checkable "start at login" item to a tray menu, in the menu's
// language `lang`. Its check mark shows whether the autostart entry exists
// when the menu is built; checking it writes the entry, unchecking removes it.
QAction *addAutostartItem(QMenu &menu, const QString &lang);

} // namespace pelmar
