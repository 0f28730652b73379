#pragma once

#include "keys/KeyTables.h"
#include "keys/Translate.h"

#include <QString>
#include <QStringList>

namespace pelmar {

// Display name of a four-byte action read from the mouse. The first rule that
// applies wins:
//  1. a systemKey row with the same numbers: its name, translated;
//  2. an Other row: its name, translated (literal labels come back as they are);
//  3. a Keyboard row: its label;
//  4. a keyboard action: its modifier words and the Keyboard label of its key,
//     joined by "+", empty parts left out;
//  5. a macro: the text of "530" followed by the macro number counted from 1;
//  6. a row of `fallbackList`: the translation of its lang (its name without one);
//  otherwise the empty text.
QString getActionName(const KeySection &fallbackList, int type, int code1, int code2, int code3, const Translate &translate);
// The same against the built-in fallback list.
QString getActionName(int type, int code1, int code2, int code3, const Translate &translate);

// Name of an action read from the mouse as the button list shows it: the
// name above, except that a reference to a macro of `macroNames` (the stored
// macro list, in order) takes that macro's name.
QString nameOfReadAction(int type, int code1, int code2, int code3, const QStringList &macroNames, const Translate &translate);

// Label of a Keyboard/Keypad usage as the Keyboard catalogue section shows it,
// or empty when the section has no such key.
QString keyboardKeyName(int usage);

} // namespace pelmar
