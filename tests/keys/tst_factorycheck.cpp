/*
 * Checks whether button records still hold their factory action. The device name first selects a
 * variant, Standard or R4, and each record is then judged by its own index under that variant.
 * Indexes 0 to 4 have the same defaults in both, while from 5 on the two differ. The table check
 * passes only if its records do, and the two constant tables serve as its good and bad input.
 */
#include "keys/FactoryCheck.h"

#include <QTest>

using namespace pelmar;

// Lets the enum be stored in a QVariant, which the columns of a test table use. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(pelmar::FactoryVariant)

namespace {

// Uses the index as keyValue too and leaves both texts empty, so the expected results rest on the
// index and the four numbers.
ButtonAction slot(int index, int type, int code1, int code2 = 0, int code3 = 0)
{
    return ButtonAction{index, index, "", "", type, code1, code2, code3};
}

// The model's five default buttons.
const ButtonTable modelDefaults{
    slot(0, 32, 1), slot(1, 32, 2), slot(2, 32, 4), slot(3, 32, 8), slot(4, 32, 16),
};

// The onboard profile's ten records.
const ButtonTable onboardTable = modelDefaults + ButtonTable{
    slot(5, 33, 85), slot(6, 33, 170), slot(7, 33, 170), slot(8, 33, 170), slot(9, 33, 97),
};

} // namespace

class TestFactoryCheck : public QObject
{
    Q_OBJECT

private slots:
    void variantByDeviceName_data();
    void variantByDeviceName();
    void slotAtFactory_data();
    void slotAtFactory();
    void wholeTable();
};

void TestFactoryCheck::variantByDeviceName_data()
{
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<FactoryVariant>("variant");
    QTest::newRow("plain") << "K8 Wireless" << FactoryVariant::Standard;
    QTest::newRow("R4 model") << "Gamer R4 Pro" << FactoryVariant::R4;
    // The two characters may stand anywhere in the name, as in XR45, but the match is
    // case-sensitive, so r4 stays Standard.
    QTest::newRow("R4 inside a word") << "XR45" << FactoryVariant::R4;
    QTest::newRow("lower case r4") << "r4" << FactoryVariant::Standard;
    QTest::newRow("dongle") << "USB DONGLE" << FactoryVariant::Standard;
    QTest::newRow("empty") << "" << FactoryVariant::Standard;
}

void TestFactoryCheck::variantByDeviceName()
{
    QFETCH(QString, deviceName);
    QFETCH(FactoryVariant, variant);
    QCOMPARE(factoryVariantFor(deviceName), variant);
}

void TestFactoryCheck::slotAtFactory_data()
{
    QTest::addColumn<ButtonAction>("action");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<bool>("r4");

    QTest::newRow("left") << slot(0, 32, 1) << true << true;
    QTest::newRow("forward") << slot(4, 32, 16) << true << true;
    // For a plain mouse button code2 and code3 are ignored: 7 and 7 do not make the left button
    // count as changed.
    QTest::newRow("left with codes set") << slot(0, 32, 1, 7, 7) << true << true;
    QTest::newRow("right holding middle") << slot(1, 32, 4) << false << false;
    // code1 is 8, as for backward, but type 16 differs from 32, so a matching code1 alone is not
    // enough.
    QTest::newRow("backward as shortcut") << slot(3, 16, 8) << false << false;
    QTest::newRow("DPI loop at 5") << slot(5, 33, 85) << true << false;
    // R4 expects 240, 1, 1 at this index and Standard expects 33, 85, so no action passes for both
    // here.
    QTest::newRow("DPI up at 5") << slot(5, 240, 1, 1) << false << true;
    QTest::newRow("DPI down at 5") << slot(5, 240, 1, 2) << false << false;
    // For the wheel code2 does count: R4 wants 1 at index 6 and 255 at index 7, and swapping them
    // fails.
    QTest::newRow("wheel up at 6") << slot(6, 33, 56, 1) << false << true;
    QTest::newRow("wheel down at 6") << slot(6, 33, 56, 255) << false << false;
    QTest::newRow("wheel down at 7") << slot(7, 33, 56, 255) << false << true;
    QTest::newRow("wheel up at 7") << slot(7, 33, 56, 1) << false << false;
    // The same action passes for Standard at index 8, which shows that the expected action depends
    // on the slot.
    QTest::newRow("onboard record 6") << slot(6, 33, 170) << false << false;
    QTest::newRow("DPI down at 8") << slot(8, 33, 170) << true << false;
    QTest::newRow("DPI down function at 8") << slot(8, 240, 1, 2) << false << true;
    QTest::newRow("DPI up function at 8") << slot(8, 240, 1, 1) << false << false;
    QTest::newRow("DPI function without its 1 at 5") << slot(5, 240, 2, 1) << false << false;
    QTest::newRow("fire key at 9") << slot(9, 33, 97) << false << true;
    QTest::newRow("DPI loop at 9") << slot(9, 33, 85) << false << false;
    // An index outside 0 to 9 has no factory action, so the answer is false even for a valid left
    // button action.
    QTest::newRow("index 10") << slot(10, 32, 1) << false << false;
    QTest::newRow("negative index") << slot(-1, 32, 1) << false << false;
}

void TestFactoryCheck::slotAtFactory()
{
    QFETCH(ButtonAction, action);
    QFETCH(bool, standard);
    QFETCH(bool, r4);
    QCOMPARE(isAtFactoryAction(action, FactoryVariant::Standard), standard);
    QCOMPARE(isAtFactoryAction(action, FactoryVariant::R4), r4);
}

void TestFactoryCheck::wholeTable()
{
    // Five records are enough for either variant; slots 5 to 9 are not required to be present.
    QVERIFY(isTableAtFactory(modelDefaults, FactoryVariant::Standard));
    QVERIFY(isTableAtFactory(modelDefaults, FactoryVariant::R4));
    // Its records 6 and 7 match neither variant.
    QVERIFY(!isTableAtFactory(onboardTable, FactoryVariant::Standard));
    // R4 already fails at record 5, which holds 33, 85 instead of 240, 1, 1.
    QVERIFY(!isTableAtFactory(onboardTable, FactoryVariant::R4));

    // Works on a copy, and changes one record only, to show that a single difference is enough to
    // fail.
    ButtonTable changed = modelDefaults;
    changed[2] = slot(2, 16, 1, 6);
    QVERIFY(!isTableAtFactory(changed, FactoryVariant::Standard));

    // Checked by each record's index, not its position.
    ButtonTable shuffled{modelDefaults[4], modelDefaults[0], modelDefaults[3], modelDefaults[1], modelDefaults[2]};
    QVERIFY(isTableAtFactory(shuffled, FactoryVariant::Standard));
}

QTEST_GUILESS_MAIN(TestFactoryCheck)
#include "tst_factorycheck.moc"
