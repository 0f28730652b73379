/*
 * Checks how one button record and a whole table of them are read from JSON and written back.
 * Reading gives an optional, so an unusable record shows up as nullopt, while a missing member
 * only takes its default. Most checks compare the dumped text, which covers member order as well
 * as values. The table tests then build on the record rules: one bad record refuses the whole
 * table.
 */
#include "keys/ButtonAction.h"

#include <QTest>

using namespace pelmar;
using Json = nlohmann::ordered_json;

namespace {

// ordered_json keeps members in insertion order, so comparing two dumps also compares the order of
// their members.
QString text(const Json &json)
{
    return QString::fromStdString(json.dump());
}

std::vector<std::string> memberNames(const Json &object)
{
    std::vector<std::string> names;
    for (const auto &[name, value] : object.items())
        names.push_back(name);
    return names;
}

} // namespace

class TestButtonAction : public QObject
{
    Q_OBJECT

private slots:
    void writesMembersInStoredOrder();
    void readsStoredRecord();
    void keepsUnknownMembers();
    void missingMembersTakeDefaults();
    void acceptsNumbersWrittenAsText();
    void refusesUnusableRecords_data();
    void refusesUnusableRecords();
    void tableRoundTrip();
    void tableWithOneBadRecordIsRefused();
};

void TestButtonAction::writesMembersInStoredOrder()
{
    const ButtonAction action{3, 3, "backward", "107", 32, 8, 0, 0};
    const Json json = action.toJson();
    QCOMPARE(text(json),
             QStringLiteral(R"({"index":3,"keyValue":3,"keyName":"backward","lang":"107","type":32,"code1":8,"code2":0,"code3":0})"));
}

void TestButtonAction::readsStoredRecord()
{
    // The name is outside ASCII on purpose of the check below: it has to survive parsing,
    // conversion to QString and writing back without a change.
    const auto json = Json::parse(R"({"index":1,"keyValue":1,"keyName":"宏一","lang":"104","type":112,"code1":0,"code2":0,"code3":3})");
    const auto action = ButtonAction::fromJson(json);
    QVERIFY(action);
    QCOMPARE(action->index, 1);
    QCOMPARE(action->keyValue, 1);
    QCOMPARE(action->keyName, QStringLiteral("宏一"));
    QCOMPARE(action->lang, QStringLiteral("104"));
    QCOMPARE(action->type, 112);
    QCOMPARE(action->code1, 0);
    QCOMPARE(action->code2, 0);
    QCOMPARE(action->code3, 3);
    QCOMPARE(text(action->toJson()), text(json));
}

void TestButtonAction::keepsUnknownMembers()
{
    // Both unknown members come after the eight known ones, one of them nested. The dump can only
    // match if they are kept with their values and written last, in the same order.
    const auto json = Json::parse(R"({"index":0,"keyValue":0,"keyName":"leftButton","lang":"102","type":32,"code1":1,"code2":0,"code3":0,"color":"#ff5019","extra":{"a":[1,2]}})");
    const auto action = ButtonAction::fromJson(json);
    QVERIFY(action);
    const Json written = action->toJson();
    QCOMPARE(text(written), text(json));
    QVERIFY(memberNames(written) == memberNames(json));
}

void TestButtonAction::missingMembersTakeDefaults()
{
    // A null keyName counts as missing and becomes empty, whereas a keyName of another type, such
    // as the number 7, is refused further down.
    const auto action = ButtonAction::fromJson(Json::parse(R"({"type":33,"code1":85,"keyName":null})"));
    QVERIFY(action);
    QCOMPARE(*action, (ButtonAction{0, 0, "", "", 33, 85, 0, 0}));
    // Written back whole, so every stored record has all eight members.
    QCOMPARE(text(action->toJson()),
             QStringLiteral(R"({"index":0,"keyValue":0,"keyName":"","lang":"","type":33,"code1":85,"code2":0,"code3":0})"));
}

void TestButtonAction::acceptsNumbersWrittenAsText()
{
    // Numbers are accepted as digits in a string, and as a floating value without a fraction: 0.0
    // becomes 0, while 1.5 is refused below.
    const auto action = ButtonAction::fromJson(Json::parse(R"({"index":"2","type":"48","code1":205,"code2":0.0})"));
    QVERIFY(action);
    QCOMPARE(action->index, 2);
    QCOMPARE(action->type, 48);
    QCOMPARE(action->code1, 205);
    QCOMPARE(action->code2, 0);
}

void TestButtonAction::refusesUnusableRecords_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("array") << R"([32,1,0,0])";
    QTest::newRow("string") << R"("leftButton")";
    QTest::newRow("null") << "null";
    QTest::newRow("type as word") << R"({"type":"mouse"})";
    QTest::newRow("fractional code") << R"({"type":32,"code1":1.5})";
    // 1e12 is a whole number but exceeds the largest 32-bit int, 2147483647. It must be refused,
    // not cut down to fit.
    QTest::newRow("code beyond int") << R"({"type":32,"code1":1e12})";
    QTest::newRow("huge index") << R"({"index":99999999999})";
    QTest::newRow("name as number") << R"({"keyName":7})";
    QTest::newRow("lang as object") << R"({"lang":{}})";
    // true must not slip through as the number 1.
    QTest::newRow("code as bool") << R"({"code2":true})";
}

void TestButtonAction::refusesUnusableRecords()
{
    QFETCH(QString, json);
    // Each text is valid JSON, so parse succeeds and the refusal comes from fromJson itself.
    QCOMPARE(ButtonAction::fromJson(Json::parse(json.toStdString())), std::nullopt);
}

void TestButtonAction::tableRoundTrip()
{
    const ButtonTable table{
        {0, 0, "leftButton", "102", 32, 1, 0, 0},
        {1, 1, "Ctrl + C", "104", 16, 1, 6, 0},
        {2, 2, "Reload", "105", 112, 0, 0, 2},
    };
    const Json json = buttonTableToJson(table);
    QVERIFY(json.is_array());
    QCOMPARE(int(json.size()), 3);
    QCOMPARE(buttonTableFromJson(json), std::optional<ButtonTable>(table));
    // An empty array is a valid table without records, which callers can tell apart from the
    // nullopt of a refused one.
    QCOMPARE(buttonTableFromJson(Json::array()), std::optional<ButtonTable>(ButtonTable{}));
}

void TestButtonAction::tableWithOneBadRecordIsRefused()
{
    // The first record is usable on its own. The table is still refused as a whole instead of
    // being returned one record short, which would lose a button without notice.
    const auto json = Json::parse(R"([{"type":32,"code1":1},{"type":"left"}])");
    QCOMPARE(buttonTableFromJson(json), std::nullopt);
    QCOMPARE(buttonTableFromJson(Json::object()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestButtonAction)
#include "tst_buttonaction.moc"
