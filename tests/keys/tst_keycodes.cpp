/*
 * Checks the conversions from a key's web code, such as KeyA, to its KC name, usage number and
 * label, and the words for a modifier byte. One table written out by hand drives the conversion
 * tests, with one test row per key. A first test guards that table itself, since a lost line would
 * only mean fewer checks and no failure. Codes outside the table must give nothing, and only the
 * usage can tell an unknown key from a known one without a label.
 */
#include "keys/KeyCodes.h"

#include <QTest>

using namespace pelmar;

namespace {

// One key with the three results expected for it. Only webCode is unique across the table; the
// other columns may repeat.
struct ExpectedKey {
    // The lookup key, compared exactly: case and spaces count.
    const char *webCode;
    // Several web codes can share one name: Comma and NumpadComma both give KC_COMM, MetaLeft and
    // OSLeft both give KC_LGUI.
    const char *keyCode;
    // Follows neither the order of the web codes nor one unbroken run: F12 is 69 but F13 is 104.
    int usage;
    // Empty for known keys without a label, such as F14 to F24 and IntlYen.
    const char *label; // UTF-8
};

// Every code a macro can press, written out key by key.
const ExpectedKey expectedKeys[] = {
    {"KeyA", "KC_A", 4, "A"}, {"KeyB", "KC_B", 5, "B"}, {"KeyC", "KC_C", 6, "C"}, {"KeyD", "KC_D", 7, "D"},
    {"KeyE", "KC_E", 8, "E"}, {"KeyF", "KC_F", 9, "F"}, {"KeyG", "KC_G", 10, "G"}, {"KeyH", "KC_H", 11, "H"},
    {"KeyI", "KC_I", 12, "I"}, {"KeyJ", "KC_J", 13, "J"}, {"KeyK", "KC_K", 14, "K"}, {"KeyL", "KC_L", 15, "L"},
    {"KeyM", "KC_M", 16, "M"}, {"KeyN", "KC_N", 17, "N"}, {"KeyO", "KC_O", 18, "O"}, {"KeyP", "KC_P", 19, "P"},
    {"KeyQ", "KC_Q", 20, "Q"}, {"KeyR", "KC_R", 21, "R"}, {"KeyS", "KC_S", 22, "S"}, {"KeyT", "KC_T", 23, "T"},
    {"KeyU", "KC_U", 24, "U"}, {"KeyV", "KC_V", 25, "V"}, {"KeyW", "KC_W", 26, "W"}, {"KeyX", "KC_X", 27, "X"},
    {"KeyY", "KC_Y", 28, "Y"}, {"KeyZ", "KC_Z", 29, "Z"},
    {"Digit1", "KC_1", 30, "1 !"}, {"Digit2", "KC_2", 31, "2 @"}, {"Digit3", "KC_3", 32, "3 #"},
    {"Digit4", "KC_4", 33, "4 $"}, {"Digit5", "KC_5", 34, "5 %"}, {"Digit6", "KC_6", 35, "6 ^"},
    {"Digit7", "KC_7", 36, "7 &"}, {"Digit8", "KC_8", 37, "8 *"}, {"Digit9", "KC_9", 38, "9 ("},
    {"Digit0", "KC_0", 39, "0 )"},
    {"F1", "KC_F1", 58, "F1"}, {"F2", "KC_F2", 59, "F2"}, {"F3", "KC_F3", 60, "F3"}, {"F4", "KC_F4", 61, "F4"},
    {"F5", "KC_F5", 62, "F5"}, {"F6", "KC_F6", 63, "F6"}, {"F7", "KC_F7", 64, "F7"}, {"F8", "KC_F8", 65, "F8"},
    {"F9", "KC_F9", 66, "F9"}, {"F10", "KC_F10", 67, "F10"}, {"F11", "KC_F11", 68, "F11"}, {"F12", "KC_F12", 69, "F12"},
    {"F13", "KC_F13", 104, "F13"}, {"F14", "KC_F14", 105, ""}, {"F15", "KC_F15", 106, ""}, {"F16", "KC_F16", 107, ""},
    {"F17", "KC_F17", 108, ""}, {"F18", "KC_F18", 109, ""}, {"F19", "KC_F19", 110, ""}, {"F20", "KC_F20", 111, ""},
    {"F21", "KC_F21", 112, ""}, {"F22", "KC_F22", 113, ""}, {"F23", "KC_F23", 114, ""}, {"F24", "KC_F24", 115, ""},
    {"Numpad1", "KC_P1", 89, "Num 1"}, {"Numpad2", "KC_P2", 90, "Num 2"}, {"Numpad3", "KC_P3", 91, "Num 3"},
    {"Numpad4", "KC_P4", 92, "Num 4"}, {"Numpad5", "KC_P5", 93, "Num 5"}, {"Numpad6", "KC_P6", 94, "Num 6"},
    {"Numpad7", "KC_P7", 95, "Num 7"}, {"Numpad8", "KC_P8", 96, "Num 8"}, {"Numpad9", "KC_P9", 97, "Num 9"},
    {"Numpad0", "KC_P0", 98, "Num 0"},
    {"Enter", "KC_ENT", 40, "ENTER"}, {"Escape", "KC_ESC", 41, "ESC"}, {"Backspace", "KC_BSPC", 42, "BACKSPACE"},
    {"Tab", "KC_TAB", 43, "TAB"}, {"Space", "KC_SPC", 44, "SPACE"},
    {"Minus", "KC_MINS", 45, "- _"}, {"Equal", "KC_EQL", 46, "= +"}, {"BracketLeft", "KC_LBRC", 47, "[ {"},
    {"BracketRight", "KC_RBRC", 48, "] }"}, {"Backslash", "KC_BSLS", 49, "\\ |"}, {"Semicolon", "KC_SCLN", 51, "; :"},
    {"Quote", "KC_QUOT", 52, "' \""}, {"Backquote", "KC_GRV", 53, "`"}, {"Comma", "KC_COMM", 54, ", <"},
    {"Period", "KC_DOT", 55, ". >"}, {"Slash", "KC_SLSH", 56, "/ ?"},
    {"CapsLock", "KC_CAPS", 57, "CAPS"}, {"PrintScreen", "KC_PSCR", 70, "PR"}, {"ScrollLock", "KC_SLCK", 71, "SC"},
    {"Pause", "KC_PAUS", 72, "PS"},
    {"Insert", "KC_INS", 73, "INS"}, {"Home", "KC_HOME", 74, "HOME"}, {"PageUp", "KC_PGUP", 75, "PGUP"},
    {"Delete", "KC_DEL", 76, "DEL"}, {"End", "KC_END", 77, "END"}, {"PageDown", "KC_PGDN", 78, "PGDN"},
    {"ArrowRight", "KC_RGHT", 79, "\u2192"}, {"ArrowLeft", "KC_LEFT", 80, "\u2190"},
    {"ArrowDown", "KC_DOWN", 81, "\u2193"}, {"ArrowUp", "KC_UP", 82, "\u2191"},
    {"NumLock", "KC_NLCK", 83, "N.Lck"}, {"NumpadDivide", "KC_PSLS", 84, "\u00f7"},
    {"NumpadMultiply", "KC_PAST", 85, "\u00d7"}, {"NumpadSubtract", "KC_PMNS", 86, "-"},
    {"NumpadAdd", "KC_PPLS", 87, "+"}, {"NumpadEnter", "KC_PENT", 88, "N.Ent"}, {"NumpadDecimal", "KC_PDOT", 99, "."},
    {"NumpadEqual", "KC_PEQL", 103, "="}, {"NumpadComma", "KC_COMM", 54, ", <"},
    {"ContextMenu", "KC_APP", 101, "MENU"}, {"Help", "KC_HELP", 117, "Help"}, {"IntlRo", "KC_RO", 135, "/"},
    {"IntlYen", "KC_JYEN", 137, ""},
    {"AudioVolumeMute", "KC_MUTE", 168, "Mute"}, {"AudioVolumeUp", "KC_VOLU", 169, "Vol+"},
    {"AudioVolumeDown", "KC_VOLD", 170, "Vol-"},
    {"ControlLeft", "KC_LCTL", 224, "CTRL"}, {"ShiftLeft", "KC_LSFT", 225, "SHIFT"}, {"AltLeft", "KC_LALT", 226, "ALT"},
    {"MetaLeft", "KC_LGUI", 227, "WIN"}, {"OSLeft", "KC_LGUI", 227, "WIN"}, {"ControlRight", "KC_RCTL", 228, "CTRL"},
    {"ShiftRight", "KC_RSFT", 229, "SHIFT"}, {"AltRight", "KC_RALT", 230, "ALT"}, {"MetaRight", "KC_RGUI", 231, "WIN"},
    {"OSRight", "KC_RGUI", 231, "WIN"},
};

} // namespace

class TestKeyCodes : public QObject
{
    Q_OBJECT

private slots:
    void expectedTableIsComplete();
    void convertsKnownCodes_data();
    void convertsKnownCodes();
    void unknownCodesGiveNothing_data();
    void unknownCodesGiveNothing();
    void modifierNames_data();
    void modifierNames();
};

void TestKeyCodes::expectedTableIsComplete()
{
    // Guards the table below against a lost or doubled line.
    QCOMPARE(std::size(expectedKeys), std::size_t(126));
    // A set drops duplicates. Since the array has 126 entries, a set of 126 means that no web code
    // occurs twice; a doubled line replacing a lost one would pass the count above but fail here.
    QSet<QString> codes;
    for (const ExpectedKey &key : expectedKeys)
        codes.insert(QString::fromLatin1(key.webCode));
    QCOMPARE(codes.size(), 126);
}

// Uses the web code as the row's name, so a failure report says which key is wrong.
void TestKeyCodes::convertsKnownCodes_data()
{
    QTest::addColumn<QString>("webCode");
    QTest::addColumn<QString>("keyCode");
    QTest::addColumn<int>("usage");
    // Labels such as the arrows lie outside Latin-1, so this column is read as UTF-8 while the two
    // code columns are plain ASCII.
    QTest::addColumn<QString>("label");
    for (const ExpectedKey &key : expectedKeys)
        QTest::newRow(key.webCode) << QString::fromLatin1(key.webCode) << QString::fromLatin1(key.keyCode)
                                   << key.usage << QString::fromUtf8(key.label);
}

void TestKeyCodes::convertsKnownCodes()
{
    QFETCH(QString, webCode);
    QFETCH(QString, keyCode);
    QFETCH(int, usage);
    QFETCH(QString, label);
    QCOMPARE(getKeyCodeName(webCode), keyCode);
    // Compares against a filled optional, so a missing key cannot pass as usage 0.
    QCOMPARE(getKeyUsage(webCode), std::optional<int>(usage));
    QCOMPARE(getKeyLabel(webCode), label);
}

// Most of these lie close to a valid input: one past F24, the wrong case, a trailing space. They
// pin down that the lookup neither trims nor folds case nor guesses.
void TestKeyCodes::unknownCodesGiveNothing_data()
{
    QTest::addColumn<QString>("webCode");
    QTest::newRow("Lang1") << "Lang1";
    QTest::newRow("empty") << "";
    QTest::newRow("F25") << "F25";
    QTest::newRow("lower case") << "keya";
    QTest::newRow("trailing space") << "KeyA ";
    QTest::newRow("IntlBackslash") << "IntlBackslash";
    QTest::newRow("NumpadParenLeft") << "NumpadParenLeft";
    // KC_A and the label A are results of the conversions for KeyA. Neither is accepted as input,
    // so the lookups work in one direction only.
    QTest::newRow("KC name") << "KC_A";
    QTest::newRow("label") << "A";
}

void TestKeyCodes::unknownCodesGiveNothing()
{
    QFETCH(QString, webCode);
    // This is the result to test for an unknown key. An empty label is not proof, as F14 has an
    // empty label but usage 105.
    QCOMPARE(getKeyUsage(webCode), std::nullopt);
    // QString() compares equal to any empty string, so a null and an empty result both pass.
    QCOMPARE(getKeyCodeName(webCode), QString());
    QCOMPARE(getKeyLabel(webCode), QString());
}

// Each modifier owns two bits, the left key in the low half of the byte and the right key in the
// high half: Ctrl 1 and 16, Shift 2 and 32, Alt 4 and 64, Win 8 and 128.
void TestKeyCodes::modifierNames_data()
{
    QTest::addColumn<int>("code1");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << 0 << QStringList{};
    // 17 is 1 + 16, the left and the right Ctrl, and still gives the word once.
    QTest::newRow("both ctrl") << 17 << QStringList{"CTRL"};
    QTest::newRow("left ctrl and win") << 9 << QStringList{"CTRL", "WIN"};
    // The order of the words is fixed as CTRL, WIN, ALT, SHIFT and does not follow the bit values,
    // where Shift comes second.
    QTest::newRow("all bits") << 255 << QStringList{"CTRL", "WIN", "ALT", "SHIFT"};
    QTest::newRow("ctrl shift") << 3 << QStringList{"CTRL", "SHIFT"};
    QTest::newRow("right shift") << 32 << QStringList{"SHIFT"};
    QTest::newRow("right alt") << 64 << QStringList{"ALT"};
    QTest::newRow("right win") << 128 << QStringList{"WIN"};
    // 36 is 32 + 4. ALT comes before SHIFT whichever side each key is on.
    QTest::newRow("right shift and left alt") << 36 << QStringList{"ALT", "SHIFT"};
}

void TestKeyCodes::modifierNames()
{
    QFETCH(int, code1);
    QFETCH(QStringList, names);
    // Compares the lists element by element, so the order counts as much as the words.
    QCOMPARE(getModifierNames(code1), names);
}

QTEST_GUILESS_MAIN(TestKeyCodes)
#include "tst_keycodes.moc"
