#pragma once

#include <QString>

// Keyboard event code names ("KeyA", "ShiftRight", ...) of physical keys, from
// the scan codes the platforms report. A code names a key's place on the
// keyboard, not the character it produces, so the same key gives the same
// code on a US, French or German layout.

namespace pelmar {

// What a platform's native scan code of a key event counts in.
enum class NativeScanCodes {
    None,        // the platform reports no scan codes
    XKeycode,    // X11 / Wayland keycodes: the Linux evdev code + 8
    WindowsSet1, // PC set-1 scan codes, 0x100 added for extended (E0) keys
};

// The code of a Linux evdev key code (KEY_A = 30 gives "KeyA"); empty when
// the key has no code name.
QString keyCodeFromEvdev(int evdevCode);

// The code of a set-1 scan code with the extended bit 0x100 (0x1E gives
// "KeyA", 0x11D "ControlRight"); empty when unknown.
QString keyCodeFromWindowsScanCode(int scanCode);

QString keyCodeFromNativeScanCode(NativeScanCodes kind, quint32 nativeScanCode);

// For key events that carry no scan code: the code of a Qt::Key, only for keys
// that sit in the same place on every layout (Escape, arrows, F-keys, ...).
// Character keys give the empty text, since their Qt::Key follows the layout.
QString keyCodeFromQtKey(int qtKey);

} // namespace pelmar
