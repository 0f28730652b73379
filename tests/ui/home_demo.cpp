/*
 * Drives a demo mouse on a simulated bus and checks it from three sides: the names the backend
 * enumerates, the devices that pass the registry's filter, and the state held by the active
 * firmware. Building the mouse is enough to plug it in; after that, calls on it change the link,
 * battery or charging state. Each test has its own bus and temporary directory, so state carries
 * over only where one test opens the same directory twice. The tray menu test reaches the same
 * mouse through menu actions.
 */
#include "demo/DemoMenu.h"
#include "demo/DemoMouse.h"

#include "device/hid/HidRegistry.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMousePreset.h"
#include "storage/KeyValueStore.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using pelmar::DemoMouse;
using pelmar::HidRegistry;
using pelmar::KeyValueStore;
using pelmar::sim::SimulatedBackend;

namespace {

// The demo mouse on a fresh bus, with its memory file in `dir`.
struct DemoFixture
{
    explicit DemoFixture(const QString &dir)
        : store(dir)
        , registry(backend, store)
        , mouse(backend, registry, dir + QStringLiteral("/demo-mouse.json"))
    {
    }

    // A device without a product name gives an empty string instead of being dropped, so the
    // list's length still equals the number of devices on the bus.
    QStringList plugged() const
    {
        QStringList names;
        for (const auto &device : const_cast<SimulatedBackend &>(backend).enumerate())
            names << device->productName().value_or(QString());
        return names;
    }

    // The declaration order is the construction order: the registry is given the backend and the
    // store, and the mouse the backend and the registry. Destruction runs in reverse, so the mouse
    // goes first. Moving a member above one it is given would hand over an object not yet
    // constructed.
    SimulatedBackend backend;
    KeyValueStore store;
    HidRegistry registry;
    DemoMouse mouse;
};

// Searches depth first and returns the first match, or null if no action has that text. A
// submenu's own title is compared before its contents, so a title equal to an inner entry would
// hide that entry.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = actionNamed(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

class DemoMouseTest : public QObject
{
    Q_OBJECT

private slots:
    void startsGrantedOnTheReceiver()
    {
        QTemporaryDir dir;
        DemoFixture demo(dir.path());
        QCOMPARE(demo.plugged(), QStringList({"2.4G USB DONGLE Receiver"}));
        QCOMPARE(demo.mouse.link(), DemoMouse::Link::Receiver);
        QVERIFY(demo.mouse.isPlugged());
        // The test grants nothing itself, so the device must pass the registry's filter as a
        // result of construction alone.
        QCOMPARE(demo.registry.getFilteredDevices().size(), 1);
    }

    void startsWithTheChosenModel_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("plugged");
        QTest::addColumn<bool>("onCable");
        QTest::newRow("dongle") << "dongle" << "2.4G USB DONGLE Receiver" << false;
        QTest::newRow("cable") << "cable" << "Wireless USB MOUSE" << true;
        QTest::newRow("full performance panel") << "full" << "K8 V2 Pro 2.4G Wireless Mouse" << false;
        QTest::newRow("R4") << "r4" << "R4 2.4G Wireless Mouse" << false;
    }

    void startsWithTheChosenModel()
    {
        QFETCH(QString, preset);
        QFETCH(QString, plugged);
        QFETCH(bool, onCable);
        QTemporaryDir dir;
        // Built by hand because DemoFixture has no way to pass a preset to its mouse.
        SimulatedBackend backend;
        KeyValueStore store(dir.path());
        HidRegistry registry(backend, store);
        // The lookup result is dereferenced at once, so every preset in the data rows must be a
        // name that byName() knows.
        DemoMouse mouse(backend, registry, *pelmar::sim::SimulatedMousePreset::byName(preset),
                        dir.filePath(QStringLiteral("demo-mouse.json")));
        QStringList names;
        for (const auto &device : backend.enumerate())
            names << device->productName().value_or(QString());
        QCOMPARE(names, QStringList{plugged});
        QCOMPARE(mouse.link() == DemoMouse::Link::Cable, onCable);
        QCOMPARE(registry.getFilteredDevices().size(), 1);
    }

    void switchesBetweenCableAndReceiverKeepingTheGrant()
    {
        QTemporaryDir dir;
        DemoFixture demo(dir.path());
        demo.mouse.setLink(DemoMouse::Link::Cable);
        // The whole list is compared, so the receiver must have left the bus when the cable
        // appears, not just been joined by it.
        QCOMPARE(demo.plugged(), QStringList({"Wireless USB MOUSE"}));
        QCOMPARE(demo.registry.getFilteredDevices().size(), 1);
        demo.mouse.setLink(DemoMouse::Link::Receiver);
        QCOMPARE(demo.plugged(), QStringList({"2.4G USB DONGLE Receiver"}));
        QCOMPARE(demo.registry.getFilteredDevices().size(), 1);
    }

    void unplugAndReplug()
    {
        QTemporaryDir dir;
        DemoFixture demo(dir.path());
        // Both spies are attached before the unplug, so neither signal can be missed.
        QSignalSpy removed(&demo.backend, &SimulatedBackend::deviceDisconnected);
        QSignalSpy arrived(&demo.backend, &SimulatedBackend::deviceConnected);
        // Kept to tell the old device from its successor, which has the same product name.
        const auto before = demo.backend.enumerate().constFirst();
        demo.mouse.unplug();
        QVERIFY(demo.plugged().isEmpty());
        QVERIFY(!demo.mouse.isPlugged());
        demo.mouse.replug();
        QCOMPARE(demo.plugged(), QStringList({"2.4G USB DONGLE Receiver"}));
        QVERIFY(demo.backend.enumerate().constFirst() != before); // a new device object
        // The signals may need the event loop, so the checks wait. Exactly one arrival is
        // expected, while the removals need only include the old device.
        QTRY_COMPARE(arrived.count(), 1);
        QTRY_VERIFY(std::any_of(removed.cbegin(), removed.cend(), [&before](const QList<QVariant> &signal) {
            return signal.constFirst().value<pelmar::HidDevicePtr>() == before;
        }));
    }

    void batteryAndChargingReachTheMouse()
    {
        QTemporaryDir dir;
        DemoFixture demo(dir.path());
        demo.mouse.setBatteryLevel(45);
        demo.mouse.setCharging(true);
        QCOMPARE(demo.mouse.activeFirmware()->batteryLevel(), 45);
        QVERIFY(demo.mouse.activeFirmware()->isCharging());
        // The same memory on the cable.
        demo.mouse.setLink(DemoMouse::Link::Cable);
        // The firmware is asked for again after the switch, so the value is read from whichever
        // one serves the cable.
        QCOMPARE(demo.mouse.activeFirmware()->batteryLevel(), 45);
        QVERIFY(demo.mouse.activeFirmware()->isCharging());
    }

    void memoryIsKeptBetweenRuns()
    {
        QTemporaryDir dir;
        {
            // The inner block ends the first run: its mouse is destroyed before the second opens
            // the same directory, so the 20% and the charging state have to come back through the
            // files there.
            DemoFixture first(dir.path());
            first.mouse.setBatteryLevel(20);
            first.mouse.setCharging(true);
        }
        DemoFixture second(dir.path());
        QCOMPARE(second.mouse.batteryLevel(), 20);
        QVERIFY(second.mouse.isCharging());
    }

    void trayMenuInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("unplug");
        QTest::newRow("zh_CN") << "zh_CN" << "模拟鼠标" << "按下 DPI 键" << "拔出";
        QTest::newRow("en_US") << "en_US" << "Simulated mouse" << "Press DPI button" << "Unplug";
    }

    void trayMenuInTheInterfaceLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, press);
        QFETCH(QString, unplug);

        QTemporaryDir dir;
        DemoFixture demo(dir.path());
        QMenu tray;
        tray.addAction(QStringLiteral("Quit"));
        pelmar::addDemoMenu(tray, demo.mouse, lang);
        // Quit plus one submenu: the demo entries are appended as a single item, which is why
        // last() finds them.
        QCOMPARE(tray.actions().size(), 2);
        QMenu *menu = tray.actions().last()->menu();
        QVERIFY(menu);
        QCOMPARE(menu->title(), title);

        // Watches the firmware active at this moment, so the press must come before the unplug at
        // the end.
        QSignalSpy reports(demo.mouse.activeFirmware(), &pelmar::sim::MouseFirmware::reportSent);
        actionNamed(menu, press)->trigger();
        QTRY_COMPARE(reports.count(), 1);

        // The percentage label is the same in both languages, so it needs no data column.
        QAction *level = actionNamed(menu, QStringLiteral("60%"));
        level->trigger();
        QCOMPARE(demo.mouse.batteryLevel(), 60);
        QVERIFY(level->isChecked());

        actionNamed(menu, unplug)->trigger();
        QVERIFY(!demo.mouse.isPlugged());
        // The menu is never shown here, so the entry must be disabled by the unplug itself, not by
        // a refresh when the menu opens.
        QVERIFY(!actionNamed(menu, press)->isEnabled());
    }
};

// QMenu is a widget and needs a QApplication, which this macro creates when Qt Widgets is part of
// the build; the guiless variant would not do.
QTEST_MAIN(DemoMouseTest)
#include "home_demo.moc"
