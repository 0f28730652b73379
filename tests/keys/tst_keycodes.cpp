#include "keys/KeyCodes.h"

#include <QTest>

using namespace pelmar;

namespace {

struct ExpectedKey {
    const char *webCode;
    int usage;
    const char *label; // UTF-8
};

// Every code a macro can press, written out key by key.
const ExpectedKey expectedKeys[] = {
    {"KeyA", 4, "A"}, {"KeyB", 5, "B"}, {"KeyC", 6, "C"}, {"KeyD", 7, "D"},
    {"KeyE", 8, "E"}, {"KeyF", 9, "F"}, {"KeyG", 10, "G"}, {"KeyH", 11, "H"},
    {"KeyI", 12, "I"}, {"KeyJ", 13, "J"}, {"KeyK", 14, "K"}, {"KeyL", 15, "L"},
    {"KeyM", 16, "M"}, {"KeyN", 17, "N"}, {"KeyO", 18, "O"}, {"KeyP", 19, "P"},
    {"KeyQ", 20, "Q"}, {"KeyR", 21, "R"}, {"KeyS", 22, "S"}, {"KeyT", 23, "T"},
    {"KeyU", 24, "U"}, {"KeyV", 25, "V"}, {"KeyW", 26, "W"}, {"KeyX", 27, "X"},
    {"KeyY", 28, "Y"}, {"KeyZ", 29, "Z"},
    {"Digit1", 30, "1 !"}, {"Digit2", 31, "2 @"}, {"Digit3", 32, "3 #"},
    {"Digit4", 33, "4 $"}, {"Digit5", 34, "5 %"}, {"Digit6", 35, "6 ^"},
    {"Digit7", 36, "7 &"}, {"Digit8", 37, "8 *"}, {"Digit9", 38, "9 ("},
    {"Digit0", 39, "0 )"},
    {"F1", 58, "F1"}, {"F2", 59, "F2"}, {"F3", 60, "F3"}, {"F4", 61, "F4"},
    {"F5", 62, "F5"}, {"F6", 63, "F6"}, {"F7", 64, "F7"}, {"F8", 65, "F8"},
    {"F9", 66, "F9"}, {"F10", 67, "F10"}, {"F11", 68, "F11"}, {"F12", 69, "F12"},
    {"F13", 104, "F13"}, {"F14", 105, ""}, {"F15", 106, ""}, {"F16", 107, ""},
    {"F17", 108, ""}, {"F18", 109, ""}, {"F19", 110, ""}, {"F20", 111, ""},
    {"F21", 112, ""}, {"F22", 113, ""}, {"F23", 114, ""}, {"F24", 115, ""},
    {"Numpad1", 89, "Num 1"}, {"Numpad2", 90, "Num 2"}, {"Numpad3", 91, "Num 3"},
    {"Numpad4", 92, "Num 4"}, {"Numpad5", 93, "Num 5"}, {"Numpad6", 94, "Num 6"},
    {"Numpad7", 95, "Num 7"}, {"Numpad8", 96, "Num 8"}, {"Numpad9", 97, "Num 9"},
    {"Numpad0", 98, "Num 0"},
    {"Enter", 40, "ENTER"}, {"Escape", 41, "ESC"}, {"Backspace", 42, "BACKSPACE"},
    {"Tab", 43, "TAB"}, {"Space", 44, "SPACE"},
    {"Minus", 45, "- _"}, {"Equal", 46, "= +"}, {"BracketLeft", 47, "[ {"},
    {"BracketRight", 48, "] }"}, {"Backslash", 49, "\\ |"}, {"Semicolon", 51, "; :"},
    {"Quote", 52, "' \""}, {"Backquote", 53, "`"}, {"Comma", 54, ", <"},
    {"Period", 55, ". >"}, {"Slash", 56, "/ ?"},
    {"CapsLock", 57, "CAPS"}, {"PrintScreen", 70, "PR"}, {"ScrollLock", 71, "SC"},
    {"Pause", 72, "PS"},
    {"Insert", 73, "INS"}, {"Home", 74, "HOME"}, {"PageUp", 75, "PGUP"},
    {"Delete", 76, "DEL"}, {"End", 77, "END"}, {"PageDown", 78, "PGDN"},
    {"ArrowRight", 79, "\u2192"}, {"ArrowLeft", 80, "\u2190"},
    {"ArrowDown", 81, "\u2193"}, {"ArrowUp", 82, "\u2191"},
    {"NumLock", 83, "N.Lck"}, {"NumpadDivide", 84, "\u00f7"},
    {"NumpadMultiply", 85, "\u00d7"}, {"NumpadSubtract", 86, "-"},
    {"NumpadAdd", 87, "+"}, {"NumpadEnter", 88, "N.Ent"}, {"NumpadDecimal", 99, "."},
    {"NumpadEqual", 103, "="}, {"NumpadComma", 54, ", <"},
    {"ContextMenu", 101, "MENU"}, {"Help", 117, "Help"}, {"IntlRo", 135, "/"},
    {"IntlYen", 137, ""},
    {"AudioVolumeMute", 168, "Mute"}, {"AudioVolumeUp", 169, "Vol+"},
    {"AudioVolumeDown", 170, "Vol-"},
    {"ControlLeft", 224, "CTRL"}, {"ShiftLeft", 225, "SHIFT"}, {"AltLeft", 226, "ALT"},
    {"MetaLeft", 227, "WIN"}, {"OSLeft", 227, "WIN"}, {"ControlRight", 228, "CTRL"},
    {"ShiftRight", 229, "SHIFT"}, {"AltRight", 230, "ALT"}, {"MetaRight", 231, "WIN"},
    {"OSRight", 231, "WIN"},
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
    QSet<QString> codes;
    for (const ExpectedKey &key : expectedKeys)
        codes.insert(QString::fromLatin1(key.webCode));
    QCOMPARE(codes.size(), 126);
}

void TestKeyCodes::convertsKnownCodes_data()
{
    QTest::addColumn<QString>("webCode");
    QTest::addColumn<int>("usage");
    QTest::addColumn<QString>("label");
    for (const ExpectedKey &key : expectedKeys)
        QTest::newRow(key.webCode) << QString::fromLatin1(key.webCode) << key.usage << QString::fromUtf8(key.label);
}

void TestKeyCodes::convertsKnownCodes()
{
    QFETCH(QString, webCode);
    QFETCH(int, usage);
    QFETCH(QString, label);
    QCOMPARE(getKeyUsage(webCode), std::optional<int>(usage));
    QCOMPARE(getKeyLabel(webCode), label);
}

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
    QTest::newRow("KC name") << "KC_A";
    QTest::newRow("label") << "A";
}

void TestKeyCodes::unknownCodesGiveNothing()
{
    QFETCH(QString, webCode);
    QCOMPARE(getKeyUsage(webCode), std::nullopt);
    QCOMPARE(getKeyLabel(webCode), QString());
}

void TestKeyCodes::modifierNames_data()
{
    QTest::addColumn<int>("code1");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << 0 << QStringList{};
    QTest::newRow("both ctrl") << 17 << QStringList{"CTRL"};
    QTest::newRow("left ctrl and win") << 9 << QStringList{"CTRL", "WIN"};
    QTest::newRow("all bits") << 255 << QStringList{"CTRL", "WIN", "ALT", "SHIFT"};
    QTest::newRow("ctrl shift") << 3 << QStringList{"CTRL", "SHIFT"};
    QTest::newRow("right shift") << 32 << QStringList{"SHIFT"};
    QTest::newRow("right alt") << 64 << QStringList{"ALT"};
    QTest::newRow("right win") << 128 << QStringList{"WIN"};
    QTest::newRow("right shift and left alt") << 36 << QStringList{"ALT", "SHIFT"};
}

void TestKeyCodes::modifierNames()
{
    QFETCH(int, code1);
    QFETCH(QStringList, names);
    QCOMPARE(getModifierNames(code1), names);
}

QTEST_GUILESS_MAIN(TestKeyCodes)
#include "tst_keycodes.moc"
