/*
 * Checks the lookup from a product name to a catalogue entry and the loading of the model
 * definition that the entry names. The tests pass an entry from the lookup to the loader, then
 * compare the JSON it returns with literal values. The failing case builds its own entry and
 * expects no definition, a console line and an error text. No state is shared, so the tests can
 * run in any order.
 */
#include "session/CatalogueEntry.h"
#include "session/ModelDefinition.h"

#include <QTest>

using namespace pelmar;

class TestModelCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyProductNameGivesThePelmarEntry_data();
    void everyProductNameGivesThePelmarEntry();
    void definitionCarriesTheModelValues();
    void definitionKeepsMembersNothingReads();
    void unknownDefinitionFailsWithConsoleLine();
};

void TestModelCatalogue::everyProductNameGivesThePelmarEntry_data()
{
    QTest::addColumn<QString>("productName");
    QTest::newRow("receiver") << "USB DONGLE";
    QTest::newRow("contains id") << "Wireless USB MOUSE 2.4G";
    QTest::newRow("empty") << "";
    QTest::newRow("unrelated") << "Keyboard";
}

void TestModelCatalogue::everyProductNameGivesThePelmarEntry()
{
    QFETCH(QString, productName);
    const CatalogueEntry entry = findCatalogueEntry(productName);
    QCOMPARE(entry.displayName, QStringLiteral("Pelmar"));
    QCOMPARE(entry.configFile, QStringLiteral("mouse_info_v4821570"));
    QCOMPARE(entry.id, QStringLiteral("USB MOUSE"));
}

void TestModelCatalogue::definitionCarriesTheModelValues()
{
    QString error;
    const std::optional<ModelDefinition> definition = loadModelDefinition(findCatalogueEntry({}), &error);
    // Stops the test with the loader's error text, before the optional below is dereferenced.
    QVERIFY2(definition, qPrintable(error));
    const ModelDefinition &d = *definition;

    QCOMPARE(d["keysLayout"].size(), 5u);
    // The member has to be present with a JSON null: on a const object, operator[] adds nothing
    // for a missing key.
    QVERIFY(d["keysLayout"][0]["keyLeft"].is_null());
    QCOMPARE(d["keysLayout"][0]["keyRight"].get<int>(), 295);
    QCOMPARE(d["keysLayout"][1]["line2Rotate"].get<int>(), -26);
    QCOMPARE(d["keysLayout"][4]["keyDotLeft"].get<int>(), -3);
    QCOMPARE(d["keysLayout"][3]["line1Width"].get<int>(), 47);

    QCOMPARE(d["dpi"].size(), 6u);
    QCOMPARE(d["dpi"][5]["dpiValue"].get<int>(), 24000);
    QCOMPARE(d["dpi"][5]["dpiBgColor"].get<std::string>(), "#8000801a");
    QCOMPARE(d["dpi"][2]["key"].get<std::string>(), "2");

    QCOMPARE(d["dpiConfig"]["max"].get<int>(), 24000);
    // Comparing the dumped text covers count, order and number format at once. The first step is
    // 2800 wide, the others 3000.
    QCOMPARE(d["dpiConfig"]["sliderMarks"].dump(), "[200,3000,6000,9000,12000,15000,18000,21000,24000]");

    const auto &keys = d["DefaultProfile"]["mouseKeys"];
    QCOMPARE(keys.size(), 5u);
    QCOMPARE(keys[3].dump(),
             R"({"index":3,"keyValue":3,"keyName":"backward","lang":"107","type":32,"code1":8,"code2":0,"code3":0})");
    const auto &config = d["DefaultProfile"]["defaultConfig"];
    QCOMPARE(config["dpi6_value"].get<int>(), 6400);
    QCOMPARE(config["sensor_flag"].get<int>(), 0);
    QCOMPARE(config["move_light_flag"].get<int>(), 0);
    // Holds only while the definition keeps its members in file order, as the dumped key record
    // above also needs.
    QCOMPARE(QString::fromStdString(config.begin().key()), QStringLiteral("light_mode"));
}

void TestModelCatalogue::definitionKeepsMembersNothingReads()
{
    const std::optional<ModelDefinition> definition = loadModelDefinition(findCatalogueEntry({}));
    QVERIFY(definition);
    for (const char *member : {"name", "type", "light", "reportRate"})
        QVERIFY2(definition->contains(member), member);
}

void TestModelCatalogue::unknownDefinitionFailsWithConsoleLine()
{
    const CatalogueEntry missing{QStringLiteral("X"), QStringLiteral("Nowhere"), QStringLiteral("mouse_info_none")};
    // Has to be registered before the load. The test also fails if no matching message arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("^Failed to load config for Nowhere: ")));
    QString error;
    QVERIFY(!loadModelDefinition(missing, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestModelCatalogue)
#include "tst_modelcatalogue.moc"
