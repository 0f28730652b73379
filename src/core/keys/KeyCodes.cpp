#include "keys/KeyCodes.h"

#include <QHash>

#include <iterator>


namespace pelmar {

namespace {

struct KeyCodeRow {
    QStringView webCode;
    int usage;
    QStringView label;
};

// The keys a macro can press. Usages are those of the HID Keyboard/Keypad
// page, except the three audio keys, which the mouse firmware expects at
// 168..170 rather than at the page's 127..129. "NumpadComma" deliberately
// plays the main comma key.
constexpr KeyCodeRow keyCodeRows[] = {
    {u"KeyA", 4, u"A"},
    {u"KeyB", 5, u"B"},
    {u"KeyC", 6, u"C"},
    {u"KeyD", 7, u"D"},
    {u"KeyE", 8, u"E"},
    {u"KeyF", 9, u"F"},
    {u"KeyG", 10, u"G"},
    {u"KeyH", 11, u"H"},
    {u"KeyI", 12, u"I"},
    {u"KeyJ", 13, u"J"},
    {u"KeyK", 14, u"K"},
    {u"KeyL", 15, u"L"},
    {u"KeyM", 16, u"M"},
    {u"KeyN", 17, u"N"},
    {u"KeyO", 18, u"O"},
    {u"KeyP", 19, u"P"},
    {u"KeyQ", 20, u"Q"},
    {u"KeyR", 21, u"R"},
    {u"KeyS", 22, u"S"},
    {u"KeyT", 23, u"T"},
    {u"KeyU", 24, u"U"},
    {u"KeyV", 25, u"V"},
    {u"KeyW", 26, u"W"},
    {u"KeyX", 27, u"X"},
    {u"KeyY", 28, u"Y"},
    {u"KeyZ", 29, u"Z"},
    {u"Digit1", 30, u"1 !"},
    {u"Digit2", 31, u"2 @"},
    {u"Digit3", 32, u"3 #"},
    {u"Digit4", 33, u"4 $"},
    {u"Digit5", 34, u"5 %"},
    {u"Digit6", 35, u"6 ^"},
    {u"Digit7", 36, u"7 &"},
    {u"Digit8", 37, u"8 *"},
    {u"Digit9", 38, u"9 ("},
    {u"Digit0", 39, u"0 )"},
    {u"F1", 58, u"F1"},
    {u"F2", 59, u"F2"},
    {u"F3", 60, u"F3"},
    {u"F4", 61, u"F4"},
    {u"F5", 62, u"F5"},
    {u"F6", 63, u"F6"},
    {u"F7", 64, u"F7"},
    {u"F8", 65, u"F8"},
    {u"F9", 66, u"F9"},
    {u"F10", 67, u"F10"},
    {u"F11", 68, u"F11"},
    {u"F12", 69, u"F12"},
    {u"F13", 104, u"F13"},
    {u"F14", 105, u""},
    {u"F15", 106, u""},
    {u"F16", 107, u""},
    {u"F17", 108, u""},
    {u"F18", 109, u""},
    {u"F19", 110, u""},
    {u"F20", 111, u""},
    {u"F21", 112, u""},
    {u"F22", 113, u""},
    {u"F23", 114, u""},
    {u"F24", 115, u""},
    {u"Numpad1", 89, u"Num 1"},
    {u"Numpad2", 90, u"Num 2"},
    {u"Numpad3", 91, u"Num 3"},
    {u"Numpad4", 92, u"Num 4"},
    {u"Numpad5", 93, u"Num 5"},
    {u"Numpad6", 94, u"Num 6"},
    {u"Numpad7", 95, u"Num 7"},
    {u"Numpad8", 96, u"Num 8"},
    {u"Numpad9", 97, u"Num 9"},
    {u"Numpad0", 98, u"Num 0"},
    {u"Enter", 40, u"ENTER"},
    {u"Escape", 41, u"ESC"},
    {u"Backspace", 42, u"BACKSPACE"},
    {u"Tab", 43, u"TAB"},
    {u"Space", 44, u"SPACE"},
    {u"Minus", 45, u"- _"},
    {u"Equal", 46, u"= +"},
    {u"BracketLeft", 47, u"[ {"},
    {u"BracketRight", 48, u"] }"},
    {u"Backslash", 49, u"\\ |"},
    {u"Semicolon", 51, u"; :"},
    {u"Quote", 52, u"' \""},
    {u"Backquote", 53, u"`"},
    {u"Comma", 54, u", <"},
    {u"Period", 55, u". >"},
    {u"Slash", 56, u"/ ?"},
    {u"CapsLock", 57, u"CAPS"},
    {u"PrintScreen", 70, u"PR"},
    {u"ScrollLock", 71, u"SC"},
    {u"Pause", 72, u"PS"},
    {u"Insert", 73, u"INS"},
    {u"Home", 74, u"HOME"},
    {u"PageUp", 75, u"PGUP"},
    {u"Delete", 76, u"DEL"},
    {u"End", 77, u"END"},
    {u"PageDown", 78, u"PGDN"},
    {u"ArrowRight", 79, u"→"},
    {u"ArrowLeft", 80, u"←"},
    {u"ArrowDown", 81, u"↓"},
    {u"ArrowUp", 82, u"↑"},
    {u"NumLock", 83, u"N.Lck"},
    {u"NumpadDivide", 84, u"÷"},
    {u"NumpadMultiply", 85, u"×"},
    {u"NumpadSubtract", 86, u"-"},
    {u"NumpadAdd", 87, u"+"},
    {u"NumpadEnter", 88, u"N.Ent"},
    {u"NumpadDecimal", 99, u"."},
    {u"NumpadEqual", 103, u"="},
    {u"NumpadComma", 54, u", <"},
    {u"ContextMenu", 101, u"MENU"},
    {u"Help", 117, u"Help"},
    {u"IntlRo", 135, u"/"},
    {u"IntlYen", 137, u""},
    {u"AudioVolumeMute", 168, u"Mute"},
    {u"AudioVolumeUp", 169, u"Vol+"},
    {u"AudioVolumeDown", 170, u"Vol-"},
    {u"ControlLeft", 224, u"CTRL"},
    {u"ShiftLeft", 225, u"SHIFT"},
    {u"AltLeft", 226, u"ALT"},
    {u"MetaLeft", 227, u"WIN"},
    {u"OSLeft", 227, u"WIN"},
    {u"ControlRight", 228, u"CTRL"},
    {u"ShiftRight", 229, u"SHIFT"},
    {u"AltRight", 230, u"ALT"},
    {u"MetaRight", 231, u"WIN"},
    {u"OSRight", 231, u"WIN"},
};

const KeyCodeRow *findRow(QStringView webCode)
{
    static const QHash<QStringView, const KeyCodeRow *> byWebCode = [] {
        QHash<QStringView, const KeyCodeRow *> index;
        index.reserve(qsizetype(std::size(keyCodeRows)));
        for (const KeyCodeRow &row : keyCodeRows)
            index.insert(row.webCode, &row);
        return index;
    }();
    return byWebCode.value(webCode, nullptr);
}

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

std::optional<int> getKeyUsage(QStringView webCode)
{
    if (const KeyCodeRow *row = findRow(webCode))
        return row->usage;
    return std::nullopt;
}

QString getKeyLabel(QStringView webCode)
{
    if (const KeyCodeRow *row = findRow(webCode))
        return row->label.toString();
    return {};
}

QStringList getModifierNames(int code1)
{
    QStringList names;
    for (const ModifierWord &modifier : modifierWords) {
        if (code1 & modifier.mask)
            names.append(modifier.word.toString());
    }
    return names;
}

} // namespace pelmar
