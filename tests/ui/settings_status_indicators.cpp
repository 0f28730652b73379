/*
 * Checks how a battery level, a charge flag and a connection mode turn into an icon, a text key
 * and the values for that text. The tables feed the static functions and mark the edges of each
 * battery band. The last test asks for the same answers through an instance, as the maps that QML
 * receives. No window, device or event loop takes part.
 */
#include "settings/StatusIndicators.h"

#include <QTest>

using pelmar::IndicatorState;
using pelmar::StatusIndicators;

class StatusIndicatorsTest : public QObject
{
    Q_OBJECT

private slots:
    void battery_data()
    {
        QTest::addColumn<int>("battery");
        QTest::addColumn<int>("chargeFlag");
        QTest::addColumn<QString>("connectMode");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<QString>("val");

        // These are the mode values the function compares with, not display texts, so they stay
        // Chinese in every language.
        const QString receiver = QStringLiteral("2.4G连接");
        const QString wired = QStringLiteral("有线连接");
        const QString lessThan = QStringLiteral("lessThan");
        // A level of 0 gets the lowest band, the same as 5.
        QTest::newRow("not reported yet") << 0 << 0 << receiver << "/svgs/battery_5.svg" << lessThan << "5%";
        QTest::newRow("5 is the lowest row") << 5 << 0 << receiver << "/svgs/battery_5.svg" << lessThan << "5%";
        // Upper bounds belong to their band: 25 still reads 25%, and 26 moves on to 50%.
        QTest::newRow("6") << 6 << 0 << receiver << "/svgs/battery_25.svg" << lessThan << "25%";
        QTest::newRow("25") << 25 << 0 << receiver << "/svgs/battery_25.svg" << lessThan << "25%";
        QTest::newRow("26") << 26 << 0 << receiver << "/svgs/battery_50.svg" << lessThan << "50%";
        QTest::newRow("50") << 50 << 0 << receiver << "/svgs/battery_50.svg" << lessThan << "50%";
        QTest::newRow("60 on the receiver") << 60 << 0 << receiver << "/svgs/battery_75.svg" << lessThan << "75%";
        QTest::newRow("75") << 75 << 0 << receiver << "/svgs/battery_75.svg" << lessThan << "75%";
        // Above 75 the text carries no number, so `val` is empty.
        QTest::newRow("76") << 76 << 0 << receiver << "/svgs/battery_100.svg" << "sufficientCharge" << "";
        QTest::newRow("100") << 100 << 0 << receiver << "/svgs/battery_100.svg" << "sufficientCharge" << "";
        // Flag 1 counts as charging; 2 leaves the level in charge, so 60 gives the 75 icon.
        QTest::newRow("charge flag 2 is not charging") << 60 << 2 << receiver << "/svgs/battery_75.svg" << lessThan << "75%";
        QTest::newRow("charging at 3") << 3 << 1 << receiver << "/svgs/battery_charge.svg" << "charging" << "";
        // A wired mouse shows as charging whatever its level, even with the flag at 0.
        QTest::newRow("wired at 100") << 100 << 0 << wired << "/svgs/battery_charge.svg" << "charging" << "";
        QTest::newRow("wired not reported") << 0 << 0 << wired << "/svgs/battery_charge.svg" << "charging" << "";
        // "USB" is not the wired value, so 80 is judged by its level.
        QTest::newRow("session start value") << 80 << 0 << "USB" << "/svgs/battery_100.svg" << "sufficientCharge" << "";
    }

    void battery()
    {
        QFETCH(int, battery);
        QFETCH(int, chargeFlag);
        QFETCH(QString, connectMode);
        QFETCH(QString, icon);
        QFETCH(QString, textKey);
        QFETCH(QString, val);

        const IndicatorState state = StatusIndicators::battery(battery, chargeFlag, connectMode);
        QCOMPARE(state.icon, icon);
        QCOMPARE(state.textKey, textKey);
        // A missing key yields an empty string, which matches the rows without a value.
        QCOMPARE(state.values.value(QStringLiteral("val")).toString(), val);
        // Catches stray entries under other keys when no value is expected.
        QCOMPARE(state.values.isEmpty(), val.isEmpty());
    }

    void connectionMode_data()
    {
        QTest::addColumn<QString>("connectMode");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("textKey");

        QTest::newRow("cable") << "有线连接" << "/svgs/mode_usb.svg" << "wiredConnect";
        QTest::newRow("receiver") << "2.4G连接" << "/svgs/mode_dongle.svg" << "2.4GConnect";
        // Anything but the wired value, even an empty string, falls to the receiver's icon and
        // text.
        QTest::newRow("before the mode is known") << "USB" << "/svgs/mode_dongle.svg" << "2.4GConnect";
        QTest::newRow("empty") << "" << "/svgs/mode_dongle.svg" << "2.4GConnect";
    }

    void connectionMode()
    {
        QFETCH(QString, connectMode);
        QFETCH(QString, icon);
        QFETCH(QString, textKey);

        const IndicatorState state = StatusIndicators::connectionMode(connectMode);
        QCOMPARE(state.icon, icon);
        QCOMPARE(state.textKey, textKey);
        QVERIFY(state.values.isEmpty());
    }

    void qmlFormCarriesTheSameState()
    {
        StatusIndicators indicators;
        // 26 is the first level of the 50% band, and its value sits in a map nested under
        // "values".
        const QVariantMap battery = indicators.batteryIndicator(26, 0, QStringLiteral("2.4G连接"));
        QCOMPARE(battery.value("icon").toString(), QStringLiteral("/svgs/battery_50.svg"));
        QCOMPARE(battery.value("textKey").toString(), QStringLiteral("lessThan"));
        QCOMPARE(battery.value("values").toMap().value("val").toString(), QStringLiteral("50%"));
        const QVariantMap mode = indicators.connectionModeIndicator(QStringLiteral("有线连接"));
        QCOMPARE(mode.value("icon").toString(), QStringLiteral("/svgs/mode_usb.svg"));
        QCOMPARE(mode.value("textKey").toString(), QStringLiteral("wiredConnect"));
    }
};

// Runs without an application object, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(StatusIndicatorsTest)
#include "settings_status_indicators.moc"
