/*
 * Follows a simulated mouse's battery through the watch into the tray's tooltip. The test changes
 * the level in the mouse, the watch notices it and reports it, and the tray part turns it into a
 * line of text. Changes of level arrive through the event loop and are waited for, while a
 * language change has to show at once.
 */
#include "host/Tray.h"
#include "host/TrayBattery.h"

#include "../session/SessionRig.h"
#include "session/BatteryWatch.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;

namespace {

// The tray over a battery watch of one granted simulated mouse on its receiver.
struct TrayRig : SessionRig
{
    // The body runs after the members below are built, so the tray parts exist before the mouse is
    // added. The watch looks for it once a test calls start().
    TrayRig() { mouse = addMouse(SimulatedMousePreset::dongle()); }

    pelmar::BatteryWatch watch{registry, link};
    pelmar::Tray tray;
    // Declared after the tray and the watch it refers to, so it is built after them and destroyed
    // before them.
    pelmar::TrayBattery trayBattery{tray, watch, i18n};
    MouseFirmware *mouse = nullptr;

    QString toolTip() const { return tray.icon()->toolTip(); }
};

} // namespace

class TestTrayBattery : public QObject
{
    Q_OBJECT

private slots:
    void toolTipFollowsBatteryAndLanguage();
    void lowBatteryWarnsOncePerDischargeBehindTheTray();
};

void TestTrayBattery::toolTipFollowsBatteryAndLanguage()
{
    TrayRig rig;
    rig.i18n.changeLanguage(pelmar::LanguageService::english);
    QCOMPARE(rig.toolTip(), QStringLiteral("Pelmar"));

    rig.watch.start();
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: 100 %"));
    rig.mouse->changeBattery(57, false);
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: 57 %"));
    rig.mouse->changeBattery(58, true);
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: 58 % (charging)"));

    rig.i18n.changeLanguage(pelmar::LanguageService::chinese);
    // Compared without waiting: the tooltip is translated again during the language change itself,
    // from the level already known.
    QCOMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE：58 %（充电中）"));

    rig.backend.unplug(rig.mouse);
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar"));
}

void TestTrayBattery::lowBatteryWarnsOncePerDischargeBehindTheTray()
{
    TrayRig rig;
    rig.i18n.changeLanguage(pelmar::LanguageService::english);
    // The spy is set before start(), so a warning from the first reading would be counted too.
    QSignalSpy warnings(&rig.watch, &pelmar::BatteryWatch::lowBattery);
    rig.watch.start();
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: 100 %"));

    // Each level is seen in the tooltip before the next one comes.
    const auto reach = [&rig](int level, bool charging) {
        rig.mouse->changeBattery(level, charging);
        // arg() fills %1 and %2 and leaves the lone percent sign: level 40 while charging gives
        // "USB DONGLE: 40 % (charging)".
        const QString line = QStringLiteral("Pelmar\nUSB DONGLE: %1 %%2").arg(level).arg(charging ? " (charging)" : "");
        return QTest::qWaitFor([&] { return rig.toolTip() == line; });
    };
    QVERIFY(reach(11, false));
    QCOMPARE(warnings.count(), 0);
    // The limit is 10 inclusive: 11 gave no warning, 10 gives the first, and 9 in the same
    // discharge adds none.
    QVERIFY(reach(10, false));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(warnings.at(0), (QList<QVariant>{QStringLiteral("USB DONGLE"), 10}));
    QVERIFY(reach(9, false));
    QCOMPARE(warnings.count(), 1);
    QVERIFY(reach(9, true));
    QVERIFY(reach(40, true));
    // Off the charger at 40 there is nothing to warn about, but a new discharge has begun, so
    // reaching 10 again gives the second warning.
    QVERIFY(reach(40, false));
    QCOMPARE(warnings.count(), 1);
    QVERIFY(reach(10, false));
    QCOMPARE(warnings.count(), 2);
}

QTEST_MAIN(TestTrayBattery)
#include "tst_traybattery.moc"
