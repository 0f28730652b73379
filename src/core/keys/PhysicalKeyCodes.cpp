/*
 * Finds the web code name of a pressed key from a native scan code or from a Qt key value. Native
 * codes are first brought to the numbering of one table column, evdev or set 1, and then looked up
 * there. The Qt key path uses a table of its own, since a Qt key value says what a key means and
 * not where it sits. Each path gives an empty string when nothing matches, and the native names do
 * not depend on the keyboard layout.
 */
#include "keys/PhysicalKeyCodes.h"

#include <QtCore/qnamespace.h>

#include <QStringView>

namespace pelmar {

namespace {

// Marks a key without a set-1 code. findCode refuses values of zero or less, so this marker can
// never be matched by a lookup.
constexpr int noScanCode = -1;
// Keeps apart keys that share the low byte: 0x1D is the left Ctrl key and 0x11D the right one.
constexpr int extended = 0x100; // the E0 prefix of set-1 scan codes
// X keycodes are evdev codes plus 8, so Escape, evdev 1, arrives as 9.
constexpr int xKeycodeOffset = 8;

// One row per physical key: its code name, its Linux evdev code and its
// set-1 scan code. The one table both platforms read.
struct PhysicalKey {
    QStringView code;
    int evdev;
    int set1;
};

// Rows run in evdev order. Up to 88 the two numbers are equal, except for NumLock, and after that
// they part, so neither can be worked out from the other. A number may stand only once in its
// column, because the search stops at the first match.
constexpr PhysicalKey physicalKeys[] = {
    {u"Escape", 1, 0x01},
    {u"Digit1", 2, 0x02},
    {u"Digit2", 3, 0x03},
    {u"Digit3", 4, 0x04},
    {u"Digit4", 5, 0x05},
    {u"Digit5", 6, 0x06},
    {u"Digit6", 7, 0x07},
    {u"Digit7", 8, 0x08},
    {u"Digit8", 9, 0x09},
    {u"Digit9", 10, 0x0A},
    {u"Digit0", 11, 0x0B},
    {u"Minus", 12, 0x0C},
    {u"Equal", 13, 0x0D},
    {u"Backspace", 14, 0x0E},
    {u"Tab", 15, 0x0F},
    {u"KeyQ", 16, 0x10},
    {u"KeyW", 17, 0x11},
    {u"KeyE", 18, 0x12},
    {u"KeyR", 19, 0x13},
    {u"KeyT", 20, 0x14},
    {u"KeyY", 21, 0x15},
    {u"KeyU", 22, 0x16},
    {u"KeyI", 23, 0x17},
    {u"KeyO", 24, 0x18},
    {u"KeyP", 25, 0x19},
    {u"BracketLeft", 26, 0x1A},
    {u"BracketRight", 27, 0x1B},
    {u"Enter", 28, 0x1C},
    {u"ControlLeft", 29, 0x1D},
    {u"KeyA", 30, 0x1E},
    {u"KeyS", 31, 0x1F},
    {u"KeyD", 32, 0x20},
    {u"KeyF", 33, 0x21},
    {u"KeyG", 34, 0x22},
    {u"KeyH", 35, 0x23},
    {u"KeyJ", 36, 0x24},
    {u"KeyK", 37, 0x25},
    {u"KeyL", 38, 0x26},
    {u"Semicolon", 39, 0x27},
    {u"Quote", 40, 0x28},
    {u"Backquote", 41, 0x29},
    {u"ShiftLeft", 42, 0x2A},
    {u"Backslash", 43, 0x2B},
    {u"KeyZ", 44, 0x2C},
    {u"KeyX", 45, 0x2D},
    {u"KeyC", 46, 0x2E},
    {u"KeyV", 47, 0x2F},
    {u"KeyB", 48, 0x30},
    {u"KeyN", 49, 0x31},
    {u"KeyM", 50, 0x32},
    {u"Comma", 51, 0x33},
    {u"Period", 52, 0x34},
    {u"Slash", 53, 0x35},
    {u"ShiftRight", 54, 0x36},
    {u"NumpadMultiply", 55, 0x37},
    {u"AltLeft", 56, 0x38},
    {u"Space", 57, 0x39},
    {u"CapsLock", 58, 0x3A},
    {u"F1", 59, 0x3B},
    {u"F2", 60, 0x3C},
    {u"F3", 61, 0x3D},
    {u"F4", 62, 0x3E},
    {u"F5", 63, 0x3F},
    {u"F6", 64, 0x40},
    {u"F7", 65, 0x41},
    {u"F8", 66, 0x42},
    {u"F9", 67, 0x43},
    {u"F10", 68, 0x44},
    {u"NumLock", 69, extended | 0x45},
    {u"ScrollLock", 70, 0x46},
    {u"Numpad7", 71, 0x47},
    {u"Numpad8", 72, 0x48},
    {u"Numpad9", 73, 0x49},
    {u"NumpadSubtract", 74, 0x4A},
    {u"Numpad4", 75, 0x4B},
    {u"Numpad5", 76, 0x4C},
    {u"Numpad6", 77, 0x4D},
    {u"NumpadAdd", 78, 0x4E},
    {u"Numpad1", 79, 0x4F},
    {u"Numpad2", 80, 0x50},
    {u"Numpad3", 81, 0x51},
    {u"Numpad0", 82, 0x52},
    {u"NumpadDecimal", 83, 0x53},
    {u"IntlBackslash", 86, 0x56},
    {u"F11", 87, 0x57},
    {u"F12", 88, 0x58},
    {u"IntlRo", 89, 0x73},
    {u"Convert", 92, 0x79},
    {u"KanaMode", 93, 0x70},
    {u"NonConvert", 94, 0x7B},
    {u"NumpadEnter", 96, extended | 0x1C},
    {u"ControlRight", 97, extended | 0x1D},
    {u"NumpadDivide", 98, extended | 0x35},
    {u"PrintScreen", 99, extended | 0x37},
    {u"AltRight", 100, extended | 0x38},
    {u"Home", 102, extended | 0x47},
    {u"ArrowUp", 103, extended | 0x48},
    {u"PageUp", 104, extended | 0x49},
    {u"ArrowLeft", 105, extended | 0x4B},
    {u"ArrowRight", 106, extended | 0x4D},
    {u"End", 107, extended | 0x4F},
    {u"ArrowDown", 108, extended | 0x50},
    {u"PageDown", 109, extended | 0x51},
    {u"Insert", 110, extended | 0x52},
    {u"Delete", 111, extended | 0x53},
    {u"AudioVolumeMute", 113, extended | 0x20},
    {u"AudioVolumeDown", 114, extended | 0x2E},
    {u"AudioVolumeUp", 115, extended | 0x30},
    {u"NumpadEqual", 117, 0x59},
    // Pause sends E1 1D 45; Windows reports it as 0x45 without the E0 bit,
    // which NumLock carries instead.
    {u"Pause", 119, 0x45},
    {u"NumpadComma", 121, 0x7E},
    {u"Lang1", 122, 0x72},
    {u"Lang2", 123, 0x71},
    {u"IntlYen", 124, 0x7D},
    {u"MetaLeft", 125, extended | 0x5B},
    {u"MetaRight", 126, extended | 0x5C},
    {u"ContextMenu", 127, extended | 0x5D},
    {u"Help", 138, noScanCode},
    {u"MediaTrackNext", 163, extended | 0x19},
    {u"MediaPlayPause", 164, extended | 0x22},
    {u"MediaTrackPrevious", 165, extended | 0x10},
    {u"MediaStop", 166, extended | 0x24},
    {u"F13", 183, 0x64},
    {u"F14", 184, 0x65},
    {u"F15", 185, 0x66},
    {u"F16", 186, 0x67},
    {u"F17", 187, 0x68},
    {u"F18", 188, 0x69},
    {u"F19", 189, 0x6A},
    {u"F20", 190, 0x6B},
    {u"F21", 191, 0x6C},
    {u"F22", 192, 0x6D},
    {u"F23", 193, 0x6E},
    {u"F24", 194, 0x76},
};

// `field` is a pointer to a member and picks the column to compare, so one loop serves both
// numberings.
template<typename Field>
QString findCode(int value, Field field)
{
    // Without this test a scan code of -1 would match the noScanCode marker and come back as
    // "Help".
    if (value <= 0)
        return {};
    for (const PhysicalKey &key : physicalKeys) {
        if (key.*field == value)
            return key.code.toString();
    }
    return {};
}

// Pairs a Qt key value with one code name. Where Qt does not tell the sides apart, as for Control,
// the row names the left key.
struct QtKeyCode {
    int qtKey;
    QStringView code;
};

// Keys whose Qt::Key does not depend on the layout. Shift is left out on
// purpose: a Shift without a known side is recorded as "ShiftRight".
constexpr QtKeyCode qtKeyCodes[] = {
    {Qt::Key_Escape, u"Escape"},
    {Qt::Key_Tab, u"Tab"},
    {Qt::Key_Backtab, u"Tab"},
    {Qt::Key_Backspace, u"Backspace"},
    {Qt::Key_Return, u"Enter"},
    {Qt::Key_Enter, u"NumpadEnter"},
    {Qt::Key_Insert, u"Insert"},
    {Qt::Key_Delete, u"Delete"},
    {Qt::Key_Pause, u"Pause"},
    {Qt::Key_Print, u"PrintScreen"},
    {Qt::Key_Home, u"Home"},
    {Qt::Key_End, u"End"},
    {Qt::Key_Left, u"ArrowLeft"},
    {Qt::Key_Up, u"ArrowUp"},
    {Qt::Key_Right, u"ArrowRight"},
    {Qt::Key_Down, u"ArrowDown"},
    {Qt::Key_PageUp, u"PageUp"},
    {Qt::Key_PageDown, u"PageDown"},
    {Qt::Key_Control, u"ControlLeft"},
    {Qt::Key_Meta, u"MetaLeft"},
    {Qt::Key_Alt, u"AltLeft"},
    {Qt::Key_AltGr, u"AltRight"},
    {Qt::Key_CapsLock, u"CapsLock"},
    {Qt::Key_NumLock, u"NumLock"},
    {Qt::Key_ScrollLock, u"ScrollLock"},
    {Qt::Key_Space, u"Space"},
    {Qt::Key_Menu, u"ContextMenu"},
    {Qt::Key_Help, u"Help"},
    {Qt::Key_VolumeMute, u"AudioVolumeMute"},
    {Qt::Key_VolumeDown, u"AudioVolumeDown"},
    {Qt::Key_VolumeUp, u"AudioVolumeUp"},
};

} // namespace

// Takes a plain evdev code, with the X offset already removed: 30 gives "KeyA". The name may still
// be one that getKeyUsage does not know, such as "IntlBackslash".
QString keyCodeFromEvdev(int evdevCode)
{
    return findCode(evdevCode, &PhysicalKey::evdev);
}

// The E0 prefix must be passed as bit 0x100: 0x11C gives "NumpadEnter", while 0x1C gives "Enter".
QString keyCodeFromWindowsScanCode(int scanCode)
{
    return findCode(scanCode, &PhysicalKey::set1);
}

QString keyCodeFromNativeScanCode(NativeScanCodes kind, quint32 nativeScanCode)
{
    const int code = static_cast<int>(nativeScanCode);
    switch (kind) {
    case NativeScanCodes::XKeycode:
        // Keycode 38 becomes 30 and gives "KeyA". Keycodes 0 to 8 end up at zero or below, which
        // findCode turns into an empty string.
        return keyCodeFromEvdev(code - xKeycodeOffset);
    case NativeScanCodes::WindowsSet1:
        return keyCodeFromWindowsScanCode(code);
    // Without a known numbering the number means nothing, so it is not looked up.
    case NativeScanCodes::None:
        break;
    }
    return {};
}

QString keyCodeFromQtKey(int qtKey)
{
    // Qt numbers the function keys without gaps, so the distance from F1 plus one is the key's
    // number: Key_F13 is 12 above Key_F1 and gives "F13".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1);
    // Shift+Tab arrives as Key_Backtab, so it has its own row that also gives "Tab". Letters,
    // digits and Shift have no row and give an empty string.
    for (const QtKeyCode &row : qtKeyCodes) {
        if (row.qtKey == qtKey)
            return row.code.toString();
    }
    return {};
}

} // namespace pelmar
