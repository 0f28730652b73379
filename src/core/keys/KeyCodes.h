#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Conversion of keyboard event code names (the W3C UI Events "code" values,
// e.g. "KeyA", "ShiftLeft", "Numpad7") into usage IDs of the HID
// Keyboard/Keypad page and into the short labels the macro editor shows.

namespace pelmar {

// Usage ID of a key, or nothing when the code is not one the mouse can play.
std::optional<int> getKeyUsage(QStringView webCode);

// The program's name of the key a code plays ("KC_A", "KC_COMM", ...), through
// which its usage is found; empty when the code is unknown.
QString getKeyCodeName(QStringView webCode);

// Short label of a key; empty when the code is unknown or has no label.
QString getKeyLabel(QStringView webCode);

// The modifier words present in the modifier byte of a keyboard action, in
// the order CTRL, WIN, ALT, SHIFT; left and right keys give the same word.
QStringList getModifierNames(int code1);

} // namespace pelmar
