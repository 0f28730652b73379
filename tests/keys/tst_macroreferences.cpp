/*
 * Pins down how button actions that refer to a macro follow changes in the macro list.
 * refreshMacroTypes copies the current macro types into the references, while
 * actionAfterMacroDeleted and releaseDeletedMacro turn a reference back into the button's own
 * action once its macro is gone. The tables are built in memory by two helpers, and entries that
 * must stay untouched are compared whole, so a stray change to any field shows up.
 */
#include "keys/MacroReferences.h"

#include "EnglishTexts.h"

#include <QTest>

using namespace pelmar;

namespace {

// One number fills both index and keyValue and also ends lang, so button(3, ...) has index 3,
// keyValue 3 and "lang3". A test that needs index and keyValue to differ has to change one
// afterwards.
ButtonAction button(int keyValue, const QString &keyName, int type, int code1, int code2 = 0, int code3 = 0)
{
    return ButtonAction{keyValue, keyValue, keyName, "lang" + QString::number(keyValue), type, code1, code2, code3};
}

// Type 112 marks a macro reference, with the macro number, counted from 0, in code1 and the
// macro's type in code3.
ButtonAction macroButton(int keyValue, int macroNumber, int macroType)
{
    return button(keyValue, "Macro " + QString::number(macroNumber), 112, macroNumber, 0, macroType);
}

} // namespace

class TestMacroReferences : public QObject
{
    Q_OBJECT

private slots:
    void refreshTakesCurrentTypes();
    void refreshLeavesReferencesBeyondTheList();
    void givenBackByKeyValue_data();
    void givenBackByKeyValue();
    void otherKeyValuesKeepTheReference();
    void deletingReleasesOnlyThatMacro();
};

void TestMacroReferences::refreshTakesCurrentTypes()
{
    const ButtonTable table{
        button(0, "leftButton", 32, 1),
        macroButton(1, 0, 2),
        macroButton(2, 1, 2),
        button(3, "Ctrl + C", 16, 1, 6),
    };
    // The list is indexed by code1: macro 0 gets type 3 and macro 1 gets type 4. The last entry
    // also has code1 1, but its type is 16, so it must come back unchanged.
    const ButtonTable refreshed = refreshMacroTypes(table, {3, 4});
    QCOMPARE(refreshed[0], table[0]);
    QCOMPARE(refreshed[1].code3, 3);
    QCOMPARE(refreshed[2].code3, 4);
    QCOMPARE(refreshed[3], table[3]);
    // Nothing else of a reference changes.
    ButtonAction expected = table[2];
    expected.code3 = 4;
    QCOMPARE(refreshed[2], expected);
}

void TestMacroReferences::refreshLeavesReferencesBeyondTheList()
{
    // Number 2 is one past the end of a two-entry list and -1 lies before it, so both bounds have
    // to be checked before the lookup.
    const ButtonTable table{macroButton(1, 2, 0), macroButton(2, -1, 0)};
    QCOMPARE(refreshMacroTypes(table, {3, 4}), table);
    QCOMPARE(refreshMacroTypes(table, {}), table);
}

void TestMacroReferences::givenBackByKeyValue_data()
{
    QTest::addColumn<int>("keyValue");
    QTest::addColumn<QList<int>>("action");
    QTest::addColumn<QString>("keyName");
    QTest::newRow("left") << 0 << QList<int>{32, 1} << "Left button";
    QTest::newRow("right") << 1 << QList<int>{32, 2} << "Right button";
    QTest::newRow("middle") << 2 << QList<int>{32, 4} << "Middle button";
    QTest::newRow("backward") << 3 << QList<int>{32, 8} << "Backward";
    QTest::newRow("forward") << 4 << QList<int>{32, 16} << "Forward";
    // The one row of type 33: the type has to be chosen per button, not fixed at 32.
    QTest::newRow("DPI button") << 5 << QList<int>{33, 85} << "DPI";
}

void TestMacroReferences::givenBackByKeyValue()
{
    QFETCH(int, keyValue);
    QFETCH(QList<int>, action);
    QFETCH(QString, keyName);

    ButtonAction reference = macroButton(keyValue, 0, 3);
    reference.index = 7; // the slot may have moved; keyValue names the button
    const auto restored = actionAfterMacroDeleted(reference, englishTexts());
    QVERIFY(restored);
    QCOMPARE(restored->index, 7);
    QCOMPARE(restored->keyValue, keyValue);
    QCOMPARE(restored->lang, reference.lang);
    QCOMPARE(restored->keyName, keyName);
    QCOMPARE(restored->type, action[0]);
    QCOMPARE(restored->code1, action[1]);
    QCOMPARE(restored->code2, 0);
    QCOMPARE(restored->code3, 0);
}

void TestMacroReferences::otherKeyValuesKeepTheReference()
{
    // Key values 0 to 5 have an action to give back; 6 and -1 are the nearest values on either
    // side.
    QCOMPARE(actionAfterMacroDeleted(macroButton(6, 0, 2), englishTexts()), std::nullopt);
    QCOMPARE(actionAfterMacroDeleted(macroButton(-1, 0, 2), englishTexts()), std::nullopt);

    // With nothing to give back, the entry stays as it is, still naming the deleted macro 0.
    const ButtonTable table{macroButton(9, 0, 2)};
    QCOMPARE(releaseDeletedMacro(table, 0, englishTexts()), table);
}

void TestMacroReferences::deletingReleasesOnlyThatMacro()
{
    const ButtonTable table{
        button(0, "leftButton", 32, 1),
        macroButton(1, 1, 2),
        button(2, "Page Up", 16, 0, 75),
        macroButton(3, 0, 2),
        macroButton(4, 0, 3),
    };
    // Entry 2 has code1 0 like the deleted macro, but type 16 keeps it out. Entry 1 still names
    // macro 1 afterwards: the numbers of later macros are not moved down here.
    const ButtonTable released = releaseDeletedMacro(table, 0, englishTexts());
    QCOMPARE(released[0], table[0]);
    QCOMPARE(released[1], table[1]);
    QCOMPARE(released[2], table[2]);
    QCOMPARE(released[3], (ButtonAction{3, 3, "Backward", "lang3", 32, 8, 0, 0}));
    QCOMPARE(released[4], (ButtonAction{4, 4, "Forward", "lang4", 32, 16, 0, 0}));
    // A key code that happens to equal the macro number is not a reference.
    QCOMPARE(releaseDeletedMacro(table, 75, englishTexts()), table);
}

QTEST_GUILESS_MAIN(TestMacroReferences)
#include "tst_macroreferences.moc"
