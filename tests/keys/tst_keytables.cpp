/*
 * Checks the built-in key tables row by row against copies written out by hand, then the search
 * through them. The catalogue has three sections, System, Instruction and Keyboard, and a separate
 * fallback list stands beside it. A helper flattens each section into one list, so order, grouping
 * and all four action numbers are compared by position. The search tests rely on the same
 * contents: they fix which section answers when two hold the same action, and that the catalogue
 * covers the whole fallback list.
 */
#include "keys/KeyTables.h"

#include <QTest>

using namespace pelmar;

namespace {

// One expected row in flat form. Its position in the array is part of the expectation, so a new
// row in a key table needs its copy at the same place here.
struct ExpectedRow {
    // Holds the group's name for the catalogue sections, but the group's lang for the fallback
    // list.
    const char *group;
    const char *name; // UTF-8
    // Which field this is compared with depends on the table: desc for System and Instruction,
    // lang for Keyboard and the fallback list. The other field of the row is not covered by the
    // comparison.
    const char *descOrLang;
    // The action itself. For shortcuts of type 16, code1 holds the modifier bits and code2 the
    // key: Ctrl + Shift + Esc is 16, 3, 41, 0, where 3 is Ctrl 1 plus Shift 2.
    int type, code1, code2, code3;
};

// The System tab, top to bottom.
const ExpectedRow expectedSystemKey[] = {
    {"mouse", "leftButton", "", 32, 1, 0, 0},
    {"mouse", "rightButton", "", 32, 2, 0, 0},
    {"mouse", "middleButton", "", 32, 4, 0, 0},
    {"mouse", "forward", "", 32, 16, 0, 0},
    {"mouse", "backward", "", 32, 8, 0, 0},
    {"mouse", "scrollUp", "", 33, 56, 1, 0},
    {"mouse", "scrollDown", "", 33, 56, 255, 0},
    {"mouse", "DPI", "", 33, 85, 0, 0},
    {"edit", "cut", "", 16, 1, 27, 0},
    {"edit", "copy", "", 16, 1, 6, 0},
    {"edit", "paste", "", 16, 1, 25, 0},
    {"multimedia", "playPause", "", 48, 205, 0, 0},
    {"multimedia", "mute", "", 48, 226, 0, 0},
    {"multimedia", "stopPlaying", "", 48, 183, 0, 0},
    {"multimedia", "previousTrack", "", 48, 182, 0, 0},
    {"multimedia", "nextTrack", "", 48, 181, 0, 0},
    {"multimedia", "volumeUp", "", 48, 233, 0, 0},
    {"multimedia", "volumeDown", "", 48, 234, 0, 0},
    {"multimedia", "multimedia", "", 48, 131, 1, 0},
    {"system", "screenBrightnessUp", "", 48, 111, 0, 0},
    {"system", "screenBrightnessDown", "", 48, 112, 0, 0},
    {"system", "browserHomePage", "", 48, 35, 2, 0},
    {"system", "browserRefresh", "", 48, 39, 2, 0},
    {"system", "browserStop", "", 48, 38, 2, 0},
    {"system", "browserForward", "", 48, 37, 2, 0},
    {"system", "browserBackward", "", 48, 36, 2, 0},
    {"system", "browserFavorite", "", 48, 42, 2, 0},
    {"system", "browserSearch", "", 48, 33, 2, 0},
    {"system", "calculator", "", 48, 146, 1, 0},
    {"system", "myComputer", "", 48, 148, 1, 0},
    {"system", "mailbox", "", 48, 138, 1, 0},
};

// The Instruction tab; the third column is the row's desc.
const ExpectedRow expectedOther[] = {
    {"edit", "Ctrl + -", "zoomOut", 16, 1, 45, 0},
    {"edit", "Ctrl + Y", "restore", 16, 1, 28, 0},
    {"edit", "Ctrl + =", "zoomIn", 16, 1, 46, 0},
    {"edit", "Ctrl + 0", "resetting", 16, 1, 39, 0},
    {"edit", "Ctrl + C", "copy", 16, 1, 6, 0},
    {"edit", "Ctrl + A", "selectAll", 16, 1, 4, 0},
    {"edit", "Ctrl + N", "new", 16, 1, 17, 0},
    {"edit", "Ctrl + X", "cut", 16, 1, 27, 0},
    {"edit", "Ctrl + S", "save", 16, 1, 22, 0},
    {"edit", "Ctrl + V", "paste", 16, 1, 25, 0},
    {"edit", "Ctrl + Z", "undo", 16, 1, 29, 0},
    {"edit", "Ctrl + O", "open", 16, 1, 18, 0},
    {"edit", "Ctrl + T", "newItem", 16, 1, 23, 0},
    {"edit", "Ctrl + W", "closeItem", 16, 1, 26, 0},
    {"navigation", "Alt + Left", "retreat", 16, 4, 80, 0},
    {"navigation", "Alt + Right", "forwardLead", 16, 4, 79, 0},
    {"Windows", "LWindows + tab", "taskbar", 16, 8, 43, 0},
    {"Windows", "LWindows + D", "hideShowDesktop", 16, 8, 7, 0},
    {"Windows", "LWindows + Ctrl + Enter", "openNarrator", 16, 9, 40, 0},
    {"Windows", "LWindows + T", "cycleTaskbarApps", 16, 8, 23, 0},
    {"Windows", "LWindows + A", "actionCenter", 16, 8, 4, 0},
    {"Windows", "LWindows + E", "fileExplorer", 16, 8, 8, 0},
    {"Windows", "LWindows + I", "windowsSettingsCenter", 16, 8, 12, 0},
    {"Windows", "LWindows + L", "lockScreen", 16, 8, 15, 0},
    {"Windows", "LWindows + K", "projectToOtherDevices", 16, 8, 14, 0},
    {"Windows", "LWindows + B", "jumpToTray", 16, 8, 5, 0},
    {"Windows", "LWindows + G", "launchXboxGameBar", 16, 8, 10, 0},
    {"Windows", "LWindows + R", "run", 16, 8, 21, 0},
    {"Windows", "LWindows + S", "search", 16, 8, 22, 0},
    {"Windows", "LWindows + U", "displaySettings", 16, 8, 24, 0},
    {"Windows", "LWindows + X", "easyMenu", 16, 8, 27, 0},
    {"Windows", "LWindows + .", "emojiPanel", 16, 8, 55, 0},
    {"Windows", "LWindows + =", "magnifier", 16, 8, 46, 0},
    {"efficiency", "Ctrl + Shift + Esc", "taskManager", 16, 3, 41, 0},
    {"efficiency", "Ctrl + Esc", "startMenu", 16, 1, 41, 0},
    {"efficiency", "Alt + Tab", "appSwitcher", 16, 4, 43, 0},
    {"efficiency", "Alt + F4", "endApp", 16, 4, 61, 0},
    {"efficiency", "Alt + Esc", "switchToNextApp", 16, 4, 41, 0},
    {"other", "forbidden", "", 32, 0, 0, 0},
    {"dpi", "DPI +", "", 240, 1, 1, 0},
    {"dpi", "DPI -", "", 240, 1, 2, 0},
    {"dpi", "dpiSwitch", "", 240, 1, 3, 0},
};

// The Keyboard tab: every row is 16 / 0 / usage / 0.
const ExpectedRow expectedKeyboard[] = {
    {"keyboard", "-", "", 16, 0, 45, 0},
    {"keyboard", "\uFF0C", "", 16, 0, 54, 0},
    {"keyboard", ";", "", 16, 0, 51, 0},
    {"keyboard", ".", "", 16, 0, 55, 0},
    {"keyboard", "\u2018", "", 16, 0, 52, 0},
    {"keyboard", "[", "", 16, 0, 47, 0},
    {"keyboard", "]", "", 16, 0, 48, 0},
    {"keyboard", "\\", "", 16, 0, 49, 0},
    {"keyboard", "/", "", 16, 0, 56, 0},
    {"keyboard", "`", "", 16, 0, 53, 0},
    {"keyboard", "=", "", 16, 0, 46, 0},
    {"keyboard", "0", "", 16, 0, 39, 0},
    {"keyboard", "1", "", 16, 0, 30, 0},
    {"keyboard", "2", "", 16, 0, 31, 0},
    {"keyboard", "3", "", 16, 0, 32, 0},
    {"keyboard", "4", "", 16, 0, 33, 0},
    {"keyboard", "5", "", 16, 0, 34, 0},
    {"keyboard", "6", "", 16, 0, 35, 0},
    {"keyboard", "7", "", 16, 0, 36, 0},
    {"keyboard", "8", "", 16, 0, 37, 0},
    {"keyboard", "9", "", 16, 0, 38, 0},
    {"keyboard", "A", "", 16, 0, 4, 0},
    {"keyboard", "B", "", 16, 0, 5, 0},
    {"keyboard", "C", "", 16, 0, 6, 0},
    {"keyboard", "D", "", 16, 0, 7, 0},
    {"keyboard", "E", "", 16, 0, 8, 0},
    {"keyboard", "F", "", 16, 0, 9, 0},
    {"keyboard", "G", "", 16, 0, 10, 0},
    {"keyboard", "H", "", 16, 0, 11, 0},
    {"keyboard", "I", "", 16, 0, 12, 0},
    {"keyboard", "J", "", 16, 0, 13, 0},
    {"keyboard", "K", "", 16, 0, 14, 0},
    {"keyboard", "L", "", 16, 0, 15, 0},
    {"keyboard", "M", "", 16, 0, 16, 0},
    {"keyboard", "N", "", 16, 0, 17, 0},
    {"keyboard", "O", "", 16, 0, 18, 0},
    {"keyboard", "P", "", 16, 0, 19, 0},
    {"keyboard", "Q", "", 16, 0, 20, 0},
    {"keyboard", "R", "", 16, 0, 21, 0},
    {"keyboard", "S", "", 16, 0, 22, 0},
    {"keyboard", "T", "", 16, 0, 23, 0},
    {"keyboard", "U", "", 16, 0, 24, 0},
    {"keyboard", "V", "", 16, 0, 25, 0},
    {"keyboard", "W", "", 16, 0, 26, 0},
    {"keyboard", "X", "", 16, 0, 27, 0},
    {"keyboard", "Y", "", 16, 0, 28, 0},
    {"keyboard", "Z", "", 16, 0, 29, 0},
    {"keyboard", "Backspace", "", 16, 0, 42, 0},
    {"keyboard", "Caps Lock", "", 16, 0, 57, 0},
    {"keyboard", "Delete", "", 16, 0, 76, 0},
    {"keyboard", "Down", "", 16, 0, 81, 0},
    {"keyboard", "End", "", 16, 0, 77, 0},
    {"keyboard", "Enter", "", 16, 0, 40, 0},
    {"keyboard", "Esc", "", 16, 0, 41, 0},
    {"keyboard", "F1", "", 16, 0, 58, 0},
    {"keyboard", "F2", "", 16, 0, 59, 0},
    {"keyboard", "F3", "", 16, 0, 60, 0},
    {"keyboard", "F4", "", 16, 0, 61, 0},
    {"keyboard", "F5", "", 16, 0, 62, 0},
    {"keyboard", "F6", "", 16, 0, 63, 0},
    {"keyboard", "F7", "", 16, 0, 64, 0},
    {"keyboard", "F8", "", 16, 0, 65, 0},
    {"keyboard", "F9", "", 16, 0, 66, 0},
    {"keyboard", "F10", "", 16, 0, 67, 0},
    {"keyboard", "F11", "", 16, 0, 68, 0},
    {"keyboard", "F12", "", 16, 0, 69, 0},
    {"keyboard", "Home", "", 16, 0, 74, 0},
    {"keyboard", "Insert", "", 16, 0, 73, 0},
    {"keyboard", "Left", "", 16, 0, 80, 0},
    {"keyboard", "Num -", "", 16, 0, 86, 0},
    {"keyboard", "Num *", "", 16, 0, 85, 0},
    {"keyboard", "Num /", "", 16, 0, 84, 0},
    {"keyboard", "Num +", "", 16, 0, 87, 0},
    {"keyboard", "Num 0", "", 16, 0, 98, 0},
    {"keyboard", "Num 1", "", 16, 0, 89, 0},
    {"keyboard", "Num 2", "", 16, 0, 90, 0},
    {"keyboard", "Num 3", "", 16, 0, 91, 0},
    {"keyboard", "Num 4", "", 16, 0, 92, 0},
    {"keyboard", "Num 5", "", 16, 0, 93, 0},
    {"keyboard", "Num 6", "", 16, 0, 94, 0},
    {"keyboard", "Num 7", "", 16, 0, 95, 0},
    {"keyboard", "Num 8", "", 16, 0, 96, 0},
    {"keyboard", "Num 9", "", 16, 0, 97, 0},
    {"keyboard", "Num Del", "", 16, 0, 99, 0},
    {"keyboard", "Num Enter", "", 16, 0, 88, 0},
    {"keyboard", "Num Lock", "", 16, 0, 83, 0},
    {"keyboard", "Page Down", "", 16, 0, 78, 0},
    {"keyboard", "Page Up", "", 16, 0, 75, 0},
    {"keyboard", "Pause", "", 16, 0, 72, 0},
    {"keyboard", "Right", "", 16, 0, 79, 0},
    {"keyboard", "Left Windows", "", 16, 0, 227, 0},
    {"keyboard", "Right Windows", "", 16, 0, 231, 0},
    {"keyboard", "Left Alt", "", 16, 0, 226, 0},
    {"keyboard", "Right Alt", "", 16, 0, 230, 0},
    {"keyboard", "Left Ctrl", "", 16, 0, 224, 0},
    {"keyboard", "Right Ctrl", "", 16, 0, 228, 0},
    {"keyboard", "Left Shift", "", 16, 0, 225, 0},
    {"keyboard", "Right Shift", "", 16, 0, 229, 0},
    {"keyboard", "Scroll Lock", "", 16, 0, 71, 0},
    {"keyboard", "Space", "", 16, 0, 44, 0},
    {"keyboard", "Tab", "", 16, 0, 43, 0},
    {"keyboard", "Up", "", 16, 0, 82, 0},
};

// The fallback list; groups by their lang, the third column is the row's lang.
const ExpectedRow expectedFallback[] = {
    {"101_mouse", "Left Button", "102", 32, 1, 0, 0},
    {"101_mouse", "Right Button", "104", 32, 2, 0, 0},
    {"101_mouse", "Middle Button", "105", 32, 4, 0, 0},
    {"101_mouse", "Forward", "106", 32, 16, 0, 0},
    {"101_mouse", "Backward", "107", 32, 8, 0, 0},
    {"101_mouse", "scroll wheel up", "108", 33, 56, 1, 0},
    {"101_mouse", "scroll wheel down", "109", 33, 56, 255, 0},
    {"101_mouse", "DPI Loop +", "110_dpi", 33, 85, 0, 0},
    {"101_mouse", "Disable", "123_disable", 32, 0, 0, 0},
    {"124_media", "Volume +", "126", 48, 233, 0, 0},
    {"124_media", "Volume -", "127", 48, 234, 0, 0},
    {"124_media", "Mute", "128", 48, 226, 0, 0},
    {"124_media", "Play/Pause", "129", 48, 205, 0, 0},
    {"124_media", "Stop", "130", 48, 183, 0, 0},
    {"124_media", "Previous Track", "131", 48, 182, 0, 0},
    {"124_media", "Next Track", "132", 48, 181, 0, 0},
    {"124_media", "Multimedia", "133", 48, 131, 1, 0},
    {"124_media", "Home", "134", 48, 35, 2, 0},
    {"124_media", "Browser - Refresh", "135", 48, 39, 2, 0},
    {"124_media", "Browser - Stop", "136", 48, 38, 2, 0},
    {"124_media", "Browser - Forward", "137", 48, 37, 2, 0},
    {"124_media", "Browser - Backward", "138", 48, 36, 2, 0},
    {"124_media", "Browser - Favorites", "139", 48, 42, 2, 0},
    {"124_media", "Browser - Search", "140", 48, 33, 2, 0},
    {"124_media", "Calculator", "141", 48, 146, 1, 0},
    {"124_media", "My Computer", "142", 48, 148, 1, 0},
    {"124_media", "Email", "143", 48, 138, 1, 0},
};

// A row together with the group it was found in, since a KeyInfo on its own does not go into the
// comparison with its group.
struct ActualRow {
    QString group;
    // Points into the section and owns nothing, so the section must stay alive and unchanged while
    // the list is in use. The tables used here are built once and are passed as const.
    const KeyInfo *row;
};

// Flattens a section; groups are identified by name, or by lang for the
// fallback list whose group names are plain English.
QList<ActualRow> rowsOf(const KeySection &section, bool groupByLang)
{
    // Groups follow one another without a gap, so a row's position counts across groups: with
    // eight mouse rows at 0 to 7, cut is row 8 and copy is row 9.
    QList<ActualRow> rows;
    for (const KeyGroup &group : section.list) {
        // The loop variable must remain a reference. The address of a copy would be left dangling
        // after each round.
        for (const KeyInfo &row : group.keycodes)
            rows.append({groupByLang ? group.lang : group.name, &row});
    }
    return rows;
}

// Tells compareRows which field the third column of the expected table stands for.
enum class ThirdColumn { Desc, Lang };

// The array is taken by reference so that N is deduced from it. Passed as a pointer it would lose
// its length, and the count check would need a number kept by hand.
template<std::size_t N>
void compareRows(const KeySection &section, const ExpectedRow (&expected)[N], ThirdColumn third, bool groupByLang = false)
{
    const QList<ActualRow> actual = rowsOf(section, groupByLang);
    // Has to come before the loop, which indexes the actual rows up to N. A failed check returns
    // from this function, so a shorter section never reaches an index past its end. It leaves only
    // this helper, though: the calling test goes on with its next statement, with the failure
    // already recorded.
    QCOMPARE(actual.size(), qsizetype(N));
    for (std::size_t i = 0; i < N; ++i) {
        const ExpectedRow &want = expected[i];
        const KeyInfo &got = *actual[qsizetype(i)].row;
        // Names the position and the row in a failure message, for example row 9 copy. Without it
        // the report would show only the failed expression, which is the same for each row.
        const QByteArray where = "row " + QByteArray::number(qsizetype(i)) + " " + want.name;
        // Comparing the group for each row catches a row that moved to a neighbouring group
        // without changing its overall position. A group without rows leaves no trace here; the
        // tests on the groups themselves would notice it.
        QVERIFY2(actual[qsizetype(i)].group == QString::fromUtf8(want.group), where);
        QVERIFY2(got.name == QString::fromUtf8(want.name), where);
        // The expected text is decoded as UTF-8, as are the group and the name, because some
        // Keyboard names lie outside ASCII.
        QVERIFY2((third == ThirdColumn::Desc ? got.desc : got.lang) == QString::fromUtf8(want.descOrLang), where);
        // The four numbers are checked one by one, so the failed expression already tells which of
        // them is wrong.
        QVERIFY2(got.type == want.type, where);
        QVERIFY2(got.code1 == want.code1, where);
        QVERIFY2(got.code2 == want.code2, where);
        QVERIFY2(got.code3 == want.code3, where);
    }
}

// Lists groups with no rows as well, which the flattened rows cannot show.
QStringList groupNames(const KeySection &section)
{
    QStringList names;
    for (const KeyGroup &group : section.list)
        names.append(group.name);
    return names;
}

} // namespace

// Qt Test calls the private slots as tests in the order declared here. A slot ending in _data is
// not a test of its own but supplies rows for its namesake.
class TestKeyTables : public QObject
{
    Q_OBJECT

private slots:
    void catalogueGroupsInDisplayOrder();
    void systemKeyRows();
    void otherRows();
    void keyboardRows();
    void fallbackRows();
    void fallbackGroups();
    void everyGroupStartsShown();
    void tablesAreBuiltOnce();
    void catalogueSearch_data();
    void catalogueSearch();
    void everyFallbackActionIsInTheCatalogue();
};

void TestKeyTables::catalogueGroupsInDisplayOrder()
{
    const KeyCatalogue &catalogue = keyCatalogue();
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside would split the list into several macro arguments. The one-element list below
    // has no comma and does without.
    QCOMPARE(groupNames(catalogue.systemKey), (QStringList{"mouse", "edit", "multimedia", "system"}));
    QCOMPARE(groupNames(catalogue.keyboard), QStringList{"keyboard"});
    QCOMPARE(groupNames(catalogue.other),
             (QStringList{"edit", "navigation", "Windows", "efficiency", "other", "dpi"}));
    // All three sections carry the same lang, so it cannot serve to tell them apart.
    QCOMPARE(catalogue.systemKey.lang, QStringLiteral("20000"));
    QCOMPARE(catalogue.keyboard.lang, QStringLiteral("20000"));
    QCOMPARE(catalogue.other.lang, QStringLiteral("20000"));
}

void TestKeyTables::systemKeyRows()
{
    // The desc column is empty for each System row, so this also checks that no System row has
    // gained a desc. The rows' lang is not compared here.
    compareRows(keyCatalogue().systemKey, expectedSystemKey, ThirdColumn::Desc);
}

void TestKeyTables::otherRows()
{
    // Compares desc, which is filled for the shortcuts and empty for the rows of the groups other
    // and dpi. The loop after it covers the field that the comparison leaves out, lang, which must
    // be empty throughout.
    compareRows(keyCatalogue().other, expectedOther, ThirdColumn::Desc);
    for (const KeyGroup &group : keyCatalogue().other.list) {
        for (const KeyInfo &row : group.keycodes)
            QVERIFY2(row.lang.isEmpty(), qPrintable(row.name));
    }
}

void TestKeyTables::keyboardRows()
{
    // Compares lang, which is empty for each key; desc is checked separately for being present,
    // without fixing its wording.
    compareRows(keyCatalogue().keyboard, expectedKeyboard, ThirdColumn::Lang);
    // Each key also carries a Chinese description that no screen shows.
    for (const KeyInfo &row : keyCatalogue().keyboard.list.first().keycodes)
        QVERIFY2(!row.desc.isEmpty(), qPrintable(row.name));
}

void TestKeyTables::fallbackRows()
{
    // Groups are matched by lang here, such as 101_mouse, and the third column is the row's own
    // lang, such as 102. Both texts take part in naming and translation, so they are compared
    // exactly.
    compareRows(fallbackKeyList(), expectedFallback, ThirdColumn::Lang, /*groupByLang=*/true);
}

void TestKeyTables::fallbackGroups()
{
    const KeySection &fallback = fallbackKeyList();
    QCOMPARE(fallback.lang, QStringLiteral("20000"));
    // Checked before the groups are indexed: if it fails, the test returns and list[1] is not
    // touched.
    QCOMPARE(fallback.list.size(), 2);
    QCOMPARE(fallback.list[0].lang, QStringLiteral("101_mouse"));
    // 9 rows here and 18 in the second group add up to the 27 rows of the expected table.
    QCOMPARE(fallback.list[0].keycodes.size(), 9);
    QCOMPARE(fallback.list[1].lang, QStringLiteral("124_media"));
    QCOMPARE(fallback.list[1].keycodes.size(), 18);
}

void TestKeyTables::everyGroupStartsShown()
{
    const KeyCatalogue &catalogue = keyCatalogue();
    // Collects pointers, so the sections are inspected in place and not copied. The fallback list
    // is included although it is not part of the catalogue.
    for (const KeySection *section : {&catalogue.systemKey, &catalogue.keyboard, &catalogue.other, &fallbackKeyList()}) {
        for (const KeyGroup &group : section->list)
            QVERIFY2(group.show, qPrintable(group.name));
    }
}

void TestKeyTables::tablesAreBuiltOnce()
{
    // Compares addresses, not contents: both calls must return the same object. Code that keeps a
    // reference or a pointer to a row, as the helpers in these tests do, depends on that.
    QCOMPARE(&keyCatalogue(), &keyCatalogue());
    QCOMPARE(&fallbackKeyList(), &fallbackKeyList());
}

// Each row gives an action and the section and name the search must return. Checking the section
// matters because the same four numbers can occur in two of them, as 16, 1, 6, 0 does for copy and
// Ctrl + C.
void TestKeyTables::catalogueSearch_data()
{
    QTest::addColumn<QList<int>>("action");
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("name");

    // The sections are stored as plain int, a type Qt already knows, so the enum needs no metatype
    // declaration to serve as a column.
    const int systemKey = int(CatalogueSection::SystemKey);
    const int other = int(CatalogueSection::Other);
    const int keyboard = int(CatalogueSection::Keyboard);
    // The System tab's copy, cut and paste hide the Instruction rows with the same bytes.
    QTest::newRow("copy before Ctrl + C") << QList<int>{16, 1, 6, 0} << systemKey << "copy";
    QTest::newRow("cut before Ctrl + X") << QList<int>{16, 1, 27, 0} << systemKey << "cut";
    QTest::newRow("paste before Ctrl + V") << QList<int>{16, 1, 25, 0} << systemKey << "paste";
    // Keyboard rows have code1 0 throughout, so an action with a modifier bit set can match only
    // in System or Other. This one has no System row.
    QTest::newRow("Other before Keyboard") << QList<int>{16, 4, 43, 0} << other << "Alt + Tab";
    // The System mouse buttons use code1 1, 2, 4, 8 and 16. With code1 0 the action belongs to
    // none of them and is found as a row of its own in Other.
    QTest::newRow("disabled button") << QList<int>{32, 0, 0, 0} << other << "forbidden";
    QTest::newRow("plain key") << QList<int>{16, 0, 4, 0} << keyboard << "A";
    // Up is the final row of its section, so the search has to run through to the end to find it.
    QTest::newRow("last keyboard row") << QList<int>{16, 0, 82, 0} << keyboard << "Up";
}

void TestKeyTables::catalogueSearch()
{
    QFETCH(QList<int>, action);
    QFETCH(int, section);
    QFETCH(QString, name);
    const auto match = findInCatalogue(action[0], action[1], action[2], action[3]);
    // Returns on failure, so the lines below dereference the match only when there is one.
    QVERIFY(match);
    QCOMPARE(int(match->section), section);
    QCOMPARE(match->row->name, name);
}

// The catalogue is asked before the fallback list when an action is named. As long as this test
// holds, the built-in list adds no name of its own: its Left Button, 32, 1, 0, 0, is already
// answered by leftButton. A fallback row with new numbers makes this test fail until the catalogue
// has a row for them too.
void TestKeyTables::everyFallbackActionIsInTheCatalogue()
{
    for (const KeyGroup &group : fallbackKeyList().list) {
        for (const KeyInfo &row : group.keycodes)
            QVERIFY2(findInCatalogue(row.type, row.code1, row.code2, row.code3), qPrintable(row.name));
    }
}

QTEST_GUILESS_MAIN(TestKeyTables)
#include "tst_keytables.moc"
