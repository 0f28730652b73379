/*
 * Checks how the four numbers of an action, type, code1, code2 and code3, turn into the name shown
 * for it. Slots ending in _data fill a table of rows, and Qt Test then runs the slot of the same
 * name once for each row. Two lookups are passed in: the English texts show the final wording,
 * while the marking one shows which parts went through translation. The later tests add a
 * hand-made fallback list, single keyboard usages and the macro names stored by the user.
 */
#include "keys/ActionName.h"

#include "EnglishTexts.h"

#include <QTest>

using namespace pelmar;

namespace {

// Marks every lookup, so a test can see which parts were translated.
QString bracketed(const QString &key)
{
    // With this lookup copy becomes <copy>, so an expected name without brackets proves that the
    // text never went through translation.
    return u'<' + key + u'>';
}

// The action list must hold four values in the order type, code1, code2, code3, as they are read
// by index.
KeyInfo fallbackRow(const QString &name, const QString &lang, QList<int> action)
{
    KeyInfo row;
    row.name = name;
    row.lang = lang;
    row.type = action[0];
    row.code1 = action[1];
    row.code2 = action[2];
    row.code3 = action[3];
    return row;
}

} // namespace

class TestActionName : public QObject
{
    Q_OBJECT

private slots:
    void namesInEnglish_data();
    void namesInEnglish();
    void translatesOnlyWhatTheRulesSay_data();
    void translatesOnlyWhatTheRulesSay();
    void fallbackListIsTheLastResort_data();
    void fallbackListIsTheLastResort();
    void keyboardKeyNames_data();
    void keyboardKeyNames();
    void readActionsTakeStoredMacroNames_data();
    void readActionsTakeStoredMacroNames();
};

// A row of the catalogue must match in all four numbers. {16, 1, 6, 0} is the copy row, while {16,
// 1, 6, 1} differs only in code3, so its name is put together from the modifier bits and the key
// as CTRL+C.
void TestActionName::namesInEnglish_data()
{
    QTest::addColumn<QList<int>>("action");
    QTest::addColumn<QString>("name");

    QTest::newRow("copy found in systemKey first") << QList<int>{16, 1, 6, 0} << "Copy";
    QTest::newRow("disabled button") << QList<int>{32, 0, 0, 0} << "Disable";
    QTest::newRow("DPI switch") << QList<int>{240, 1, 3, 0} << "DPI switch";
    QTest::newRow("DPI up literal") << QList<int>{240, 1, 1, 0} << "DPI +";
    QTest::newRow("DPI loop literal") << QList<int>{33, 85, 0, 0} << "DPI";
    QTest::newRow("plain key") << QList<int>{16, 0, 4, 0} << "A";
    QTest::newRow("modifier as plain key") << QList<int>{16, 0, 224, 0} << "Left Ctrl";
    QTest::newRow("wheel down") << QList<int>{33, 56, 255, 0} << "Scroll wheel down";
    QTest::newRow("brightness up") << QList<int>{48, 111, 0, 0} << "Screen brightness +";
    QTest::newRow("mailbox") << QList<int>{48, 138, 1, 0} << "Mailbox";
    QTest::newRow("shortcut label") << QList<int>{16, 1, 45, 0} << "Ctrl + -";
    QTest::newRow("three-key shortcut") << QList<int>{16, 9, 40, 0} << "LWindows + Ctrl + Enter";
    // The number in the name is code1 plus one: code1 0 gives Macro1 and code1 2 gives Macro3. The
    // value in code3 does not show up in the name.
    QTest::newRow("first macro") << QList<int>{112, 0, 0, 2} << "Macro1";
    QTest::newRow("third macro") << QList<int>{112, 2, 0, 3} << "Macro3";
    // These bytes have no catalogue row, and the name is empty rather than a placeholder. The same
    // bytes get a name further down, where a fallback list is passed in.
    QTest::newRow("fire key") << QList<int>{33, 97, 0, 0} << "";
    QTest::newRow("DPI down function") << QList<int>{33, 170, 0, 0} << "";
    // Key 70 has no Keyboard row, so only the modifier words remain, with no plus sign left at the
    // end.
    QTest::newRow("ctrl shift and a key in no table") << QList<int>{16, 3, 70, 0} << "CTRL+SHIFT";
    QTest::newRow("ctrl shift and a listed key") << QList<int>{16, 3, 4, 0} << "CTRL+SHIFT+A";
    // 255 sets the left and the right bit of all four modifiers, yet each word appears once.
    QTest::newRow("all modifiers and space") << QList<int>{16, 255, 44, 0} << "CTRL+WIN+ALT+SHIFT+Space";
    // 64 is the right Alt bit. The catalogue row Alt + F4 has code1 4, the left one, so this
    // action misses it and gets a composed name in capitals.
    QTest::newRow("right alt and F4") << QList<int>{16, 64, 61, 0} << "ALT+F4";
    QTest::newRow("modifiers only") << QList<int>{16, 17, 0, 0} << "CTRL";
    QTest::newRow("key in no table, no modifiers") << QList<int>{16, 0, 70, 0} << "";
    QTest::newRow("nothing at all") << QList<int>{16, 0, 0, 0} << "";
    QTest::newRow("code3 set on a shortcut") << QList<int>{16, 1, 6, 1} << "CTRL+C";
    QTest::newRow("empty slot") << QList<int>{0, 0, 0, 0} << "";
    QTest::newRow("erased slot") << QList<int>{255, 255, 255, 255} << "";
    QTest::newRow("unknown mouse button bit") << QList<int>{32, 32, 0, 0} << "";
}

void TestActionName::namesInEnglish()
{
    QFETCH(QList<int>, action);
    QFETCH(QString, name);
    QCOMPARE(getActionName(action[0], action[1], action[2], action[3], englishTexts()), name);
}

void TestActionName::translatesOnlyWhatTheRulesSay_data()
{
    QTest::addColumn<QList<int>>("action");
    QTest::addColumn<QString>("name");

    QTest::newRow("systemKey row") << QList<int>{16, 1, 6, 0} << "<copy>";
    // Names from the Other section go through the lookup even when they are literal labels. This
    // works because a real lookup returns a text that is not a key unchanged.
    QTest::newRow("Other literal passes the lookup") << QList<int>{16, 4, 43, 0} << "<Alt + Tab>";
    QTest::newRow("Other key") << QList<int>{32, 0, 0, 0} << "<forbidden>";
    QTest::newRow("Keyboard label is not looked up") << QList<int>{16, 0, 4, 0} << "A";
    QTest::newRow("modifier words are fixed") << QList<int>{16, 3, 4, 0} << "CTRL+SHIFT+A";
    // Only the word is looked up; the number, 4 + 1 = 5, is appended afterwards and stays outside
    // the brackets.
    QTest::newRow("macro word") << QList<int>{112, 4, 0, 0} << "<530>5";
}

void TestActionName::translatesOnlyWhatTheRulesSay()
{
    QFETCH(QList<int>, action);
    QFETCH(QString, name);
    QCOMPARE(getActionName(action[0], action[1], action[2], action[3], bracketed), name);
}

void TestActionName::fallbackListIsTheLastResort_data()
{
    QTest::addColumn<QList<int>>("action");
    QTest::addColumn<QString>("name");

    // A fallback row with a lang is named by looking that lang up, not by its name. The next row
    // has an empty lang, so its name Fire is used as it stands, without brackets.
    QTest::newRow("row with lang") << QList<int>{33, 170, 0, 0} << "<111_dpisubtract>";
    QTest::newRow("row without lang") << QList<int>{33, 97, 0, 0} << "Fire";
    // The list below has a row for these bytes too, with lang 102. Getting <leftButton> instead of
    // <102> shows that the catalogue wins.
    QTest::newRow("catalogue still first") << QList<int>{32, 1, 0, 0} << "<leftButton>";
    // The list does hold a row with exactly these bytes, so the empty result shows that type 16
    // does not consult it.
    QTest::newRow("keyboard actions never reach it") << QList<int>{16, 0, 70, 0} << "";
    QTest::newRow("macros never reach it") << QList<int>{112, 0, 0, 0} << "<530>1";
    QTest::newRow("no row") << QList<int>{33, 1, 0, 0} << "";
}

void TestActionName::fallbackListIsTheLastResort()
{
    QFETCH(QList<int>, action);
    QFETCH(QString, name);

    // The built-in fallback list holds only actions that the catalogue names as well, so a
    // hand-made list is needed to reach the fallback step.
    KeyGroup group;
    group.keycodes = {
        fallbackRow("DPI -", "111_dpisubtract", {33, 170, 0, 0}),
        fallbackRow("Fire", "", {33, 97, 0, 0}),
        fallbackRow("Left", "102", {32, 1, 0, 0}),
        fallbackRow("Key", "55_key", {16, 0, 70, 0}),
        fallbackRow("Macro", "530", {112, 0, 0, 0}),
    };
    KeySection fallback;
    fallback.list = {group};

    QCOMPARE(getActionName(fallback, action[0], action[1], action[2], action[3], bracketed), name);
}

void TestActionName::keyboardKeyNames_data()
{
    QTest::addColumn<int>("usage");
    QTest::addColumn<QString>("name");
    QTest::newRow("letter") << 29 << "Z";
    QTest::newRow("full-width comma") << 54 << QString(QChar(0xFF0C));
    QTest::newRow("right windows") << 231 << "Right Windows";
    QTest::newRow("no key") << 0 << "";
    // Usage 70 is a key a macro can press, with a label of its own in the key code tables, but the
    // Keyboard section has no row for it.
    QTest::newRow("print screen is not listed") << 70 << "";
}

void TestActionName::keyboardKeyNames()
{
    QFETCH(int, usage);
    QFETCH(QString, name);
    QCOMPARE(keyboardKeyName(usage), name);
}

void TestActionName::readActionsTakeStoredMacroNames_data()
{
    QTest::addColumn<QList<int>>("action");
    QTest::addColumn<QStringList>("macroNames");
    QTest::addColumn<QString>("name");

    const QStringList three{"Reload", "Burst", "Combo"};
    QTest::newRow("no stored macros") << QList<int>{112, 2, 0, 3} << QStringList{} << "Macro3";
    QTest::newRow("third of three") << QList<int>{112, 2, 0, 3} << three << "Combo";
    QTest::newRow("first of three") << QList<int>{112, 0, 0, 2} << three << "Reload";
    // code1 3 is one past the last of three names, so the numbered default comes back: 3 + 1 gives
    // Macro4.
    QTest::newRow("beyond the list") << QList<int>{112, 3, 0, 0} << three << "Macro4";
    QTest::newRow("not a macro") << QList<int>{16, 1, 6, 0} << three << "Copy";
}

void TestActionName::readActionsTakeStoredMacroNames()
{
    QFETCH(QList<int>, action);
    QFETCH(QStringList, macroNames);
    QFETCH(QString, name);
    QCOMPARE(nameOfReadAction(action[0], action[1], action[2], action[3], macroNames, englishTexts()), name);
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestActionName)
#include "tst_actionname.moc"
