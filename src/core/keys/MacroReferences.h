#pragma once

#include "keys/ButtonAction.h"
#include "keys/Translate.h"

#include <QList>

#include <optional>

// Buttons refer to macros by their position in the macro list (type Macro,
// code1 the position, code3 the macro's type). These keep such references in
// step with the list.

namespace pelmar {

// Every macro reference to an existing macro takes that macro's current type
// in code3; `macroTypes` holds the type of each macro in list order.
ButtonTable refreshMacroTypes(const ButtonTable &table, const QList<int> &macroTypes);

// The action a button gets back when the macro it holds is deleted, chosen by
// its keyValue (the physical button), with the translated name of that
// function; nothing for buttons without such a function.
std::optional<ButtonAction> actionAfterMacroDeleted(const ButtonAction &action, const Translate &translate);

// Every button that holds macro `macroNumber` gets its action back where it
// has one; all other records stay.
ButtonTable releaseDeletedMacro(const ButtonTable &table, int macroNumber, const Translate &translate);

} // namespace pelmar
