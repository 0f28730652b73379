/*
 * Checks the step from a function picked on screen to the action stored for a button. A
 * ChosenFunction is made from a catalogue row or a macro, may travel as a JSON drag payload, and
 * is then merged into a button's current record by assignFunction. The tests fix which sources
 * translate their name, which members of the record survive the merge and which payloads are
 * refused.
 */
#include "keys/ChosenFunction.h"

#include "EnglishTexts.h"

#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;

namespace {

// Returns a reference into the section, so the section must outlive it; the catalogue does, being
// built once. The first row with that name wins. An unknown name ends the test program through
// qFatal, which does not return.
const KeyInfo &rowNamed(const KeySection &section, const QString &name)
{
    for (const KeyGroup &group : section.list) {
        for (const KeyInfo &row : group.keycodes) {
            if (row.name == name)
                return row;
        }
    }
    qFatal("no catalogue row %s", qPrintable(name));
}

const ButtonAction middleButton{2, 2, "middleButton", "105", 32, 4, 0, 0};

} // namespace

class TestChosenFunction : public QObject
{
    Q_OBJECT

private slots:
    void namesBySource();
    void assignmentKeepsTheSlotIdentity();
    void systemNameIsFixedAtAssignment();
    void dragPayloadRoundTrip();
    void dragPayloadRefusesBadData_data();
    void dragPayloadRefusesBadData();
};

void TestChosenFunction::namesBySource()
{
    const KeyCatalogue &catalogue = keyCatalogue();
    // Only the System source takes a lookup, so its name is already translated in the result. The
    // Keyboard and Instruction sources pass the row's name on as it is.
    QCOMPARE(ChosenFunction::fromSystemRow(rowNamed(catalogue.systemKey, "leftButton"), englishTexts()),
             (ChosenFunction{"Left button", 32, 1, 0, 0}));
    QCOMPARE(ChosenFunction::fromKeyboardRow(rowNamed(catalogue.keyboard, "Page Up")),
             (ChosenFunction{"Page Up", 16, 0, 75, 0}));
    QCOMPARE(ChosenFunction::fromInstructionRow(rowNamed(catalogue.other, "Ctrl + C")),
             (ChosenFunction{"Ctrl + C", 16, 1, 6, 0}));
    // Keys on the Instruction tab stay keys; the screens translate them when shown.
    QCOMPARE(ChosenFunction::fromInstructionRow(rowNamed(catalogue.other, "dpiSwitch")),
             (ChosenFunction{"dpiSwitch", 240, 1, 3, 0}));
    // The second argument lands in code1 and the third in code3, while code2 stays 0: 4 and 3 give
    // 112, 4, 0, 3.
    QCOMPARE(ChosenFunction::fromMacro("Reload", 4, 3), (ChosenFunction{"Reload", 112, 4, 0, 3}));
}

void TestChosenFunction::assignmentKeepsTheSlotIdentity()
{
    ButtonAction current = middleButton;
    // A member the program does not know has to survive the assignment as well.
    current.unknownMembers["color"] = "#ff5019";
    const ButtonAction assigned =
        assignFunction(current, ChosenFunction::fromInstructionRow(rowNamed(keyCatalogue().other, "Ctrl + C")));
    QCOMPARE(assigned.index, 2);
    QCOMPARE(assigned.keyValue, 2);
    // lang still belongs to the middle button although the slot now holds a shortcut. After an
    // assignment the function is described by keyName and the four numbers, not by lang.
    QCOMPARE(assigned.lang, QStringLiteral("105"));
    QCOMPARE(assigned.keyName, QStringLiteral("Ctrl + C"));
    QCOMPARE(assigned.type, 16);
    QCOMPARE(assigned.code1, 1);
    QCOMPARE(assigned.code2, 6);
    QCOMPARE(assigned.code3, 0);
    QCOMPARE(QString::fromStdString(assigned.unknownMembers.dump()), QStringLiteral(R"({"color":"#ff5019"})"));
}

void TestChosenFunction::systemNameIsFixedAtAssignment()
{
    // The lookup captures this variable by reference, so changing it later changes the answer of
    // every call made after that.
    QString language = "en_US";
    const Translate translate = [&language](const QString &key) {
        return language == "en_US" ? englishTexts()(key) : QStringLiteral("左键");
    };
    const ButtonAction assigned = assignFunction(
        middleButton, ChosenFunction::fromSystemRow(rowNamed(keyCatalogue().systemKey, "leftButton"), translate));
    // Switching the language only now shows when the name was looked up. A lookup after this point
    // would give the Chinese text, so the English name must have been stored earlier.
    language = "zh_CN";
    QCOMPARE(assigned.keyName, QStringLiteral("Left button"));
}

void TestChosenFunction::dragPayloadRoundTrip()
{
    const ChosenFunction chosen{"Ctrl + Shift + Esc", 16, 3, 41, 0};
    const Json json = chosen.toJson();
    QCOMPARE(QString::fromStdString(json.dump()),
             QStringLiteral(R"({"type":16,"keyName":"Ctrl + Shift + Esc","code1":3,"code2":41,"code3":0})"));
    QCOMPARE(ChosenFunction::fromJson(json), std::optional<ChosenFunction>(chosen));
}

void TestChosenFunction::dragPayloadRefusesBadData_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("not an object") << R"([16,0,4,0])";
    // A payload must be complete. ButtonAction::fromJson fills missing members with defaults, but
    // here a missing name or code refuses the whole payload.
    QTest::newRow("no name") << R"({"type":16,"code1":0,"code2":4,"code3":0})";
    QTest::newRow("no code3") << R"({"type":16,"keyName":"A","code1":0,"code2":4})";
    QTest::newRow("name not text") << R"({"type":16,"keyName":4,"code1":0,"code2":4,"code3":0})";
    // 272 is 256 + 16, so cutting it down to a byte would turn it into 16, a valid keyboard type.
    QTest::newRow("type beyond a byte") << R"({"type":272,"keyName":"A","code1":0,"code2":4,"code3":0})";
    QTest::newRow("negative code") << R"({"type":16,"keyName":"A","code1":-1,"code2":4,"code3":0})";
    QTest::newRow("code as word") << R"({"type":16,"keyName":"A","code1":"ctrl","code2":4,"code3":0})";
}

void TestChosenFunction::dragPayloadRefusesBadData()
{
    QFETCH(QString, json);
    QCOMPARE(ChosenFunction::fromJson(Json::parse(json.toStdString())), std::nullopt);
}

QTEST_GUILESS_MAIN(TestChosenFunction)
#include "tst_chosenfunction.moc"
