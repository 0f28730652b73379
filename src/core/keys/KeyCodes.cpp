/*
 * Turns a web key code into a key name, a label or a HID usage ID, and a modifier byte into words.
 * Two constant tables are joined by the key name: the web code finds a row, and the row's key name
 * finds the usage. Both lookups go through hashes built on first use and only read afterwards. The
 * modifier words have a small table of their own and do not touch the other two.
 */
#include "keys/KeyCodes.h"

#include <QHash>

#include <iterator>

namespace pelmar {

namespace {

// One key name and its number. The numbers do not run on without gaps: "KC_0" follows "KC_9" at
// 39, F12 is 69 but F13 starts at 104. The eight modifiers sit at 224 to 231 in the order of the
// modifier byte's bits, so usage minus 224 is the bit number; for example "KC_RSFT" is 229 and bit
// 5.
struct KeyCodeUsage {
    QStringView keyCode;
    int usage;
};

// The program's own key names and the usage ID each one stands for: those of
// the HID Keyboard/Keypad page, except the three audio keys, which the mouse
// firmware expects at 168..170 rather than at the page's 127..129.
constexpr KeyCodeUsage keyCodeUsages[] = {
    {u"KC_A", 4},
    {u"KC_B", 5},
    {u"KC_C", 6},
    {u"KC_D", 7},
    {u"KC_E", 8},
    {u"KC_F", 9},
    {u"KC_G", 10},
    {u"KC_H", 11},
    {u"KC_I", 12},
    {u"KC_J", 13},
    {u"KC_K", 14},
    {u"KC_L", 15},
    {u"KC_M", 16},
    {u"KC_N", 17},
    {u"KC_O", 18},
    {u"KC_P", 19},
    {u"KC_Q", 20},
    {u"KC_R", 21},
    {u"KC_S", 22},
    {u"KC_T", 23},
    {u"KC_U", 24},
    {u"KC_V", 25},
    {u"KC_W", 26},
    {u"KC_X", 27},
    {u"KC_Y", 28},
    {u"KC_Z", 29},
    {u"KC_1", 30},
    {u"KC_2", 31},
    {u"KC_3", 32},
    {u"KC_4", 33},
    {u"KC_5", 34},
    {u"KC_6", 35},
    {u"KC_7", 36},
    {u"KC_8", 37},
    {u"KC_9", 38},
    {u"KC_0", 39},
    {u"KC_F1", 58},
    {u"KC_F2", 59},
    {u"KC_F3", 60},
    {u"KC_F4", 61},
    {u"KC_F5", 62},
    {u"KC_F6", 63},
    {u"KC_F7", 64},
    {u"KC_F8", 65},
    {u"KC_F9", 66},
    {u"KC_F10", 67},
    {u"KC_F11", 68},
    {u"KC_F12", 69},
    {u"KC_F13", 104},
    {u"KC_F14", 105},
    {u"KC_F15", 106},
    {u"KC_F16", 107},
    {u"KC_F17", 108},
    {u"KC_F18", 109},
    {u"KC_F19", 110},
    {u"KC_F20", 111},
    {u"KC_F21", 112},
    {u"KC_F22", 113},
    {u"KC_F23", 114},
    {u"KC_F24", 115},
    {u"KC_P1", 89},
    {u"KC_P2", 90},
    {u"KC_P3", 91},
    {u"KC_P4", 92},
    {u"KC_P5", 93},
    {u"KC_P6", 94},
    {u"KC_P7", 95},
    {u"KC_P8", 96},
    {u"KC_P9", 97},
    {u"KC_P0", 98},
    {u"KC_ENT", 40},
    {u"KC_ESC", 41},
    {u"KC_BSPC", 42},
    {u"KC_TAB", 43},
    {u"KC_SPC", 44},
    {u"KC_MINS", 45},
    {u"KC_EQL", 46},
    {u"KC_LBRC", 47},
    {u"KC_RBRC", 48},
    {u"KC_BSLS", 49},
    {u"KC_SCLN", 51},
    {u"KC_QUOT", 52},
    {u"KC_GRV", 53},
    {u"KC_COMM", 54},
    {u"KC_DOT", 55},
    {u"KC_SLSH", 56},
    {u"KC_CAPS", 57},
    {u"KC_PSCR", 70},
    {u"KC_SLCK", 71},
    {u"KC_PAUS", 72},
    {u"KC_INS", 73},
    {u"KC_HOME", 74},
    {u"KC_PGUP", 75},
    {u"KC_DEL", 76},
    {u"KC_END", 77},
    {u"KC_PGDN", 78},
    {u"KC_RGHT", 79},
    {u"KC_LEFT", 80},
    {u"KC_DOWN", 81},
    {u"KC_UP", 82},
    {u"KC_NLCK", 83},
    {u"KC_PSLS", 84},
    {u"KC_PAST", 85},
    {u"KC_PMNS", 86},
    {u"KC_PPLS", 87},
    {u"KC_PENT", 88},
    {u"KC_PDOT", 99},
    {u"KC_PEQL", 103},
    {u"KC_APP", 101},
    {u"KC_HELP", 117},
    {u"KC_RO", 135},
    {u"KC_JYEN", 137},
    {u"KC_MUTE", 168},
    {u"KC_VOLU", 169},
    {u"KC_VOLD", 170},
    {u"KC_LCTL", 224},
    {u"KC_LSFT", 225},
    {u"KC_LALT", 226},
    {u"KC_LGUI", 227},
    {u"KC_RCTL", 228},
    {u"KC_RSFT", 229},
    {u"KC_RALT", 230},
    {u"KC_RGUI", 231},
};

// One web code with the key it plays. A webCode may appear only once, since it is the hash key,
// while a keyCode may repeat. Each keyCode also needs an entry in keyCodeUsages, or the key would
// have a name and a label but no usage. The label may be empty, as for "F14".
struct KeyCodeRow {
    QStringView webCode;
    QStringView keyCode;
    QStringView label;
};

// The keys a macro can press. Several web codes share one key name:
// "NumpadComma" deliberately plays the main comma key, and the "OS" codes
// older browsers report are the Windows keys.
constexpr KeyCodeRow keyCodeRows[] = {
    {u"KeyA", u"KC_A", u"A"},
    {u"KeyB", u"KC_B", u"B"},
    {u"KeyC", u"KC_C", u"C"},
    {u"KeyD", u"KC_D", u"D"},
    {u"KeyE", u"KC_E", u"E"},
    {u"KeyF", u"KC_F", u"F"},
    {u"KeyG", u"KC_G", u"G"},
    {u"KeyH", u"KC_H", u"H"},
    {u"KeyI", u"KC_I", u"I"},
    {u"KeyJ", u"KC_J", u"J"},
    {u"KeyK", u"KC_K", u"K"},
    {u"KeyL", u"KC_L", u"L"},
    {u"KeyM", u"KC_M", u"M"},
    {u"KeyN", u"KC_N", u"N"},
    {u"KeyO", u"KC_O", u"O"},
    {u"KeyP", u"KC_P", u"P"},
    {u"KeyQ", u"KC_Q", u"Q"},
    {u"KeyR", u"KC_R", u"R"},
    {u"KeyS", u"KC_S", u"S"},
    {u"KeyT", u"KC_T", u"T"},
    {u"KeyU", u"KC_U", u"U"},
    {u"KeyV", u"KC_V", u"V"},
    {u"KeyW", u"KC_W", u"W"},
    {u"KeyX", u"KC_X", u"X"},
    {u"KeyY", u"KC_Y", u"Y"},
    {u"KeyZ", u"KC_Z", u"Z"},
    {u"Digit1", u"KC_1", u"1 !"},
    {u"Digit2", u"KC_2", u"2 @"},
    {u"Digit3", u"KC_3", u"3 #"},
    {u"Digit4", u"KC_4", u"4 $"},
    {u"Digit5", u"KC_5", u"5 %"},
    {u"Digit6", u"KC_6", u"6 ^"},
    {u"Digit7", u"KC_7", u"7 &"},
    {u"Digit8", u"KC_8", u"8 *"},
    {u"Digit9", u"KC_9", u"9 ("},
    {u"Digit0", u"KC_0", u"0 )"},
    {u"F1", u"KC_F1", u"F1"},
    {u"F2", u"KC_F2", u"F2"},
    {u"F3", u"KC_F3", u"F3"},
    {u"F4", u"KC_F4", u"F4"},
    {u"F5", u"KC_F5", u"F5"},
    {u"F6", u"KC_F6", u"F6"},
    {u"F7", u"KC_F7", u"F7"},
    {u"F8", u"KC_F8", u"F8"},
    {u"F9", u"KC_F9", u"F9"},
    {u"F10", u"KC_F10", u"F10"},
    {u"F11", u"KC_F11", u"F11"},
    {u"F12", u"KC_F12", u"F12"},
    {u"F13", u"KC_F13", u"F13"},
    {u"F14", u"KC_F14", u""},
    {u"F15", u"KC_F15", u""},
    {u"F16", u"KC_F16", u""},
    {u"F17", u"KC_F17", u""},
    {u"F18", u"KC_F18", u""},
    {u"F19", u"KC_F19", u""},
    {u"F20", u"KC_F20", u""},
    {u"F21", u"KC_F21", u""},
    {u"F22", u"KC_F22", u""},
    {u"F23", u"KC_F23", u""},
    {u"F24", u"KC_F24", u""},
    {u"Numpad1", u"KC_P1", u"Num 1"},
    {u"Numpad2", u"KC_P2", u"Num 2"},
    {u"Numpad3", u"KC_P3", u"Num 3"},
    {u"Numpad4", u"KC_P4", u"Num 4"},
    {u"Numpad5", u"KC_P5", u"Num 5"},
    {u"Numpad6", u"KC_P6", u"Num 6"},
    {u"Numpad7", u"KC_P7", u"Num 7"},
    {u"Numpad8", u"KC_P8", u"Num 8"},
    {u"Numpad9", u"KC_P9", u"Num 9"},
    {u"Numpad0", u"KC_P0", u"Num 0"},
    {u"Enter", u"KC_ENT", u"ENTER"},
    {u"Escape", u"KC_ESC", u"ESC"},
    {u"Backspace", u"KC_BSPC", u"BACKSPACE"},
    {u"Tab", u"KC_TAB", u"TAB"},
    {u"Space", u"KC_SPC", u"SPACE"},
    {u"Minus", u"KC_MINS", u"- _"},
    {u"Equal", u"KC_EQL", u"= +"},
    {u"BracketLeft", u"KC_LBRC", u"[ {"},
    {u"BracketRight", u"KC_RBRC", u"] }"},
    {u"Backslash", u"KC_BSLS", u"\\ |"},
    {u"Semicolon", u"KC_SCLN", u"; :"},
    {u"Quote", u"KC_QUOT", u"' \""},
    {u"Backquote", u"KC_GRV", u"`"},
    {u"Comma", u"KC_COMM", u", <"},
    {u"Period", u"KC_DOT", u". >"},
    {u"Slash", u"KC_SLSH", u"/ ?"},
    {u"CapsLock", u"KC_CAPS", u"CAPS"},
    {u"PrintScreen", u"KC_PSCR", u"PR"},
    {u"ScrollLock", u"KC_SLCK", u"SC"},
    {u"Pause", u"KC_PAUS", u"PS"},
    {u"Insert", u"KC_INS", u"INS"},
    {u"Home", u"KC_HOME", u"HOME"},
    {u"PageUp", u"KC_PGUP", u"PGUP"},
    {u"Delete", u"KC_DEL", u"DEL"},
    {u"End", u"KC_END", u"END"},
    {u"PageDown", u"KC_PGDN", u"PGDN"},
    {u"ArrowRight", u"KC_RGHT", u"→"},
    {u"ArrowLeft", u"KC_LEFT", u"←"},
    {u"ArrowDown", u"KC_DOWN", u"↓"},
    {u"ArrowUp", u"KC_UP", u"↑"},
    {u"NumLock", u"KC_NLCK", u"N.Lck"},
    {u"NumpadDivide", u"KC_PSLS", u"÷"},
    {u"NumpadMultiply", u"KC_PAST", u"×"},
    {u"NumpadSubtract", u"KC_PMNS", u"-"},
    {u"NumpadAdd", u"KC_PPLS", u"+"},
    {u"NumpadEnter", u"KC_PENT", u"N.Ent"},
    {u"NumpadDecimal", u"KC_PDOT", u"."},
    {u"NumpadEqual", u"KC_PEQL", u"="},
    {u"NumpadComma", u"KC_COMM", u", <"},
    {u"ContextMenu", u"KC_APP", u"MENU"},
    {u"Help", u"KC_HELP", u"Help"},
    {u"IntlRo", u"KC_RO", u"/"},
    {u"IntlYen", u"KC_JYEN", u""},
    {u"AudioVolumeMute", u"KC_MUTE", u"Mute"},
    {u"AudioVolumeUp", u"KC_VOLU", u"Vol+"},
    {u"AudioVolumeDown", u"KC_VOLD", u"Vol-"},
    {u"ControlLeft", u"KC_LCTL", u"CTRL"},
    {u"ShiftLeft", u"KC_LSFT", u"SHIFT"},
    {u"AltLeft", u"KC_LALT", u"ALT"},
    {u"MetaLeft", u"KC_LGUI", u"WIN"},
    {u"OSLeft", u"KC_LGUI", u"WIN"},
    {u"ControlRight", u"KC_RCTL", u"CTRL"},
    {u"ShiftRight", u"KC_RSFT", u"SHIFT"},
    {u"AltRight", u"KC_RALT", u"ALT"},
    {u"MetaRight", u"KC_RGUI", u"WIN"},
    {u"OSRight", u"KC_RGUI", u"WIN"},
};

// Gives the row for a web code, or null when there is none. The match is exact and case-sensitive,
// so "keya" finds nothing.
const KeyCodeRow *findRow(QStringView webCode)
{
    // A function-local static is initialised once, even when several threads arrive together. The
    // index holds views of string literals and pointers into a constant table, both of which last
    // as long as the program, so nothing in it can dangle.
    static const QHash<QStringView, const KeyCodeRow *> byWebCode = [] {
        QHash<QStringView, const KeyCodeRow *> index;
        index.reserve(qsizetype(std::size(keyCodeRows)));
        // insert() replaces an earlier entry with the same key, so if a web code were listed twice
        // the later row would win.
        for (const KeyCodeRow &row : keyCodeRows)
            index.insert(row.webCode, &row);
        return index;
    }();
    return byWebCode.value(webCode, nullptr);
}

// Second half of the join: from key name to usage ID. It is kept apart from findRow so that
// several web codes can share one usage entry.
std::optional<int> usageOf(QStringView keyCode)
{
    static const QHash<QStringView, int> byKeyCode = [] {
        QHash<QStringView, int> index;
        index.reserve(qsizetype(std::size(keyCodeUsages)));
        for (const KeyCodeUsage &key : keyCodeUsages)
            index.insert(key.keyCode, key.usage);
        return index;
    }();
    // The iterator keeps a missing name apart from a stored number; value() would return 0 for a
    // missing name, which a caller could take for a usage ID.
    const auto it = byKeyCode.constFind(keyCode);
    if (it == byKeyCode.constEnd())
        return std::nullopt;
    return *it;
}

// The mask joins the left and right bit of one modifier. The right-hand bit is the left-hand one
// shifted up by four, for example 0x02 and 0x20 for Shift.
struct ModifierWord {
    int mask; // left bit | right bit
    QStringView word;
};

// Bits of the HID modifier byte: 0 LCtrl, 1 LShift, 2 LAlt, 3 LGui,
// 4 RCtrl, 5 RShift, 6 RAlt, 7 RGui. Listed in the order the words are shown.
constexpr ModifierWord modifierWords[] = {
    {0x01 | 0x10, u"CTRL"},
    {0x08 | 0x80, u"WIN"},
    {0x04 | 0x40, u"ALT"},
    {0x02 | 0x20, u"SHIFT"},
};

} // namespace

// "NumpadComma" leads to "KC_COMM" and so to 54, the same as "Comma"; "AudioVolumeUp" leads to
// "KC_VOLU" and 169. A code without a row, such as "IntlBackslash", gives nothing, and so would a
// row whose key name had no usage entry.
std::optional<int> getKeyUsage(QStringView webCode)
{
    if (const KeyCodeRow *row = findRow(webCode))
        return usageOf(row->keyCode);
    return std::nullopt;
}

// The way back is not unique: "MetaLeft" and "OSLeft" both give "KC_LGUI", so the web code cannot
// be recovered from this name.
QString getKeyCodeName(QStringView webCode)
{
    if (const KeyCodeRow *row = findRow(webCode))
        return row->keyCode.toString();
    return {};
}

// Labels are for display and do not identify a key: "ControlLeft" and "ControlRight" both give
// "CTRL". An empty result can mean an unknown code or a known key without a label; getKeyCodeName
// tells the two apart, since it is empty only for the unknown one.
QString getKeyLabel(QStringView webCode)
{
    if (const KeyCodeRow *row = findRow(webCode))
        return row->label.toString();
    return {};
}

QStringList getModifierNames(int code1)
{
    QStringList names;
    // The table order decides the order of the words, not the bit order. 0x12 has bits 1 and 4
    // set, left Shift and right Ctrl, and gives CTRL, SHIFT.
    for (const ModifierWord &modifier : modifierWords) {
        // Any overlap with the mask is enough, so 0x11, both Ctrl keys, adds CTRL once. Zero gives
        // an empty list, and bits above the lowest eight match no mask.
        if (code1 & modifier.mask)
            names.append(modifier.word.toString());
    }
    return names;
}

} // namespace pelmar
