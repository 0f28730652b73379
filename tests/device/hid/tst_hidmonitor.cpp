/*
 * Checks that HidMonitor passes a backend's connect and removal signals on to registered
 * listeners, and only while monitoring is switched on. HidMonitor is used through static calls, so
 * its listeners, flag and backend outlive a single test; init() and cleanup() reset it around each
 * one. Tests register listeners made by recorder(), plug and unplug fake devices on a
 * FakeHidBackend, then compare m_calls and m_devices with the expected sequence. A backend has to
 * stay alive until the monitor is reset or given another one.
 */
#include "FakeHidBackend.h"

#include "device/hid/HidMonitor.h"

#include <QTest>

using namespace pelmar;
using pelmar::test::FakeHidBackend;

namespace {

constexpr HidCollection configCollection{0xFF01, 0x10};

} // namespace

class TestHidMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void forwardsToListenersInOrder_data();
    void forwardsToListenersInOrder();
    void nothingIsForwardedBeforeStart();
    void sameListenerAddedTwiceRunsTwiceAndOffRemovesBoth();
    void offLeavesOtherEventAndOtherListeners();
    void stopMonitoringSilencesButKeepsSubscription();
    void repeatedStartLeavesOneSubscription();
    void listenerRemovedDuringDispatchDoesNotSkipTheNext();
    void movingToAnotherBackendCarriesSubscription();
    void monitoringStartedBeforeBackendSubscribesWhenItComes();
    void unknownEventIsIgnored();

private:
    // Appends `name` to m_calls when run, and checks the device it got.
    HidMonitor::Listener recorder(const QString &name);

    // The monitor is handed a raw pointer to this object, so the fixture keeps ownership and
    // decides when it goes.
    std::unique_ptr<FakeHidBackend> m_backend;
    // m_calls and m_devices grow in step when recorder() listeners run: the name at an index
    // belongs to the device at the same index.
    QStringList m_calls;
    QList<HidDevicePtr> m_devices;
};

HidMonitor::Listener TestHidMonitor::recorder(const QString &name)
{
    // The lambda captures the fixture and a copy of the name, so the listener can outlive the
    // caller's string. It must not run after the fixture is gone.
    return HidMonitor::listener([this, name](const HidDevicePtr &device) {
        m_calls.append(name);
        m_devices.append(device);
    });
}

void TestHidMonitor::init()
{
    // Clears what an earlier test left in the static state before the new backend is attached.
    HidMonitor::reset();
    m_backend = std::make_unique<FakeHidBackend>();
    HidMonitor::setBackend(m_backend.get());
    m_calls.clear();
    m_devices.clear();
}

void TestHidMonitor::cleanup()
{
    // The reset comes first so that the monitor lets go of the backend before it is destroyed.
    HidMonitor::reset();
    m_backend.reset();
}

void TestHidMonitor::forwardsToListenersInOrder_data()
{
    QTest::addColumn<bool>("removal");
    QTest::newRow("connect") << false;
    QTest::newRow("remove") << true;
}

void TestHidMonitor::forwardsToListenersInOrder()
{
    QFETCH(bool, removal);
    const QStringView event = removal ? HidMonitor::removeEvent : HidMonitor::connectEvent;
    HidMonitor::on(event, recorder(QStringLiteral("first")));
    HidMonitor::on(event, recorder(QStringLiteral("second")));
    HidMonitor::startMonitoring();
    QVERIFY(HidMonitor::shouldMonitor());

    const auto device = m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    if (removal) {
        // Plugging in must not reach listeners registered for removal only.
        QVERIFY(m_calls.isEmpty());
        m_backend->unplug(device);
    }

    QCOMPARE(m_calls, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Both listeners get the very same device object, hence the device twice.
    QCOMPARE(m_devices, (QList<HidDevicePtr>{device, device}));
}

void TestHidMonitor::nothingIsForwardedBeforeStart()
{
    HidMonitor::on(HidMonitor::connectEvent, recorder(QStringLiteral("connect")));
    QVERIFY(!HidMonitor::shouldMonitor());

    m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    // Calling the handler directly bypasses the backend subscription, so this shows that the flag
    // itself holds events back.
    HidMonitor::onConnect(m_backend->plugged.first());
    QVERIFY(m_calls.isEmpty());
}

void TestHidMonitor::sameListenerAddedTwiceRunsTwiceAndOffRemovesBoth()
{
    // The handle is kept because off() finds a listener by it; a second recorder() call would
    // produce a different listener.
    const auto twice = recorder(QStringLiteral("twice"));
    HidMonitor::on(HidMonitor::connectEvent, twice);
    HidMonitor::on(HidMonitor::connectEvent, twice);
    HidMonitor::startMonitoring();

    m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    QCOMPARE(m_calls, (QStringList{QStringLiteral("twice"), QStringLiteral("twice")}));

    HidMonitor::off(HidMonitor::connectEvent, twice);
    m_backend->plug(0xA8A5, 2, QStringLiteral("Mouse"), QList{configCollection});
    // Still the two calls from the first plug, so one off() removed both registrations.
    QCOMPARE(m_calls.size(), 2);
}

void TestHidMonitor::offLeavesOtherEventAndOtherListeners()
{
    const auto shared = recorder(QStringLiteral("shared"));
    HidMonitor::on(HidMonitor::connectEvent, shared);
    HidMonitor::on(HidMonitor::removeEvent, shared);
    HidMonitor::on(HidMonitor::connectEvent, recorder(QStringLiteral("other")));
    HidMonitor::startMonitoring();

    // Removes the listener from the connect event only; its registration for removal has to
    // survive.
    HidMonitor::off(HidMonitor::connectEvent, shared);
    const auto device = m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    m_backend->unplug(device);

    // Plugging in reaches "other" alone, and unplugging reaches "shared" alone.
    QCOMPARE(m_calls, (QStringList{QStringLiteral("other"), QStringLiteral("shared")}));
}

void TestHidMonitor::stopMonitoringSilencesButKeepsSubscription()
{
    HidMonitor::on(HidMonitor::removeEvent, recorder(QStringLiteral("remove")));
    HidMonitor::startMonitoring();
    HidMonitor::stopMonitoring();
    QVERIFY(!HidMonitor::shouldMonitor());

    // A full plug and unplug while monitoring is off, which must leave no trace and must not be
    // delivered later.
    const auto first = m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    m_backend->unplug(first);
    QVERIFY(m_calls.isEmpty());

    // The subscription is still in place: turning the flag back on is enough.
    HidMonitor::startMonitoring();
    const auto second = m_backend->plug(0xA8A5, 2, QStringLiteral("Mouse"), QList{configCollection});
    m_backend->unplug(second);
    // Only the second removal arrives; the first is not replayed.
    QCOMPARE(m_devices, QList<HidDevicePtr>{second});
}

void TestHidMonitor::repeatedStartLeavesOneSubscription()
{
    HidMonitor::on(HidMonitor::connectEvent, recorder(QStringLiteral("connect")));
    HidMonitor::startMonitoring();
    HidMonitor::startMonitoring();
    HidMonitor::stopMonitoring();
    HidMonitor::startMonitoring();

    m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    // A start that subscribed again without checking would record "connect" more than once for
    // this single plug.
    QCOMPARE(m_calls, QStringList{QStringLiteral("connect")});
}

void TestHidMonitor::listenerRemovedDuringDispatchDoesNotSkipTheNext()
{
    // Declared before it is assigned because the lambda needs the handle that listener() has yet
    // to return. Capturing it by reference lets the lambda see the final value, and the variable
    // lives until the function ends.
    HidMonitor::Listener selfRemoving;
    selfRemoving = HidMonitor::listener([this, &selfRemoving](const HidDevicePtr &) {
        m_calls.append(QStringLiteral("once"));
        HidMonitor::off(HidMonitor::connectEvent, selfRemoving);
    });
    HidMonitor::on(HidMonitor::connectEvent, selfRemoving);
    HidMonitor::on(HidMonitor::connectEvent, recorder(QStringLiteral("next")));
    HidMonitor::startMonitoring();

    m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    m_backend->plug(0xA8A5, 2, QStringLiteral("Mouse"), QList{configCollection});
    // The first plug runs "once" and then "next", although "once" has just removed itself from the
    // list being walked. Stepping through the live list by index would move "next" to position 0
    // and skip it. The second plug runs "next" alone.
    QCOMPARE(m_calls, (QStringList{QStringLiteral("once"), QStringLiteral("next"), QStringLiteral("next")}));
}

void TestHidMonitor::movingToAnotherBackendCarriesSubscription()
{
    HidMonitor::on(HidMonitor::connectEvent, recorder(QStringLiteral("connect")));
    HidMonitor::startMonitoring();

    FakeHidBackend replacement;
    HidMonitor::setBackend(&replacement);
    // The old backend still exists and still signals, but the monitor must have stopped listening
    // to it.
    m_backend->plug(0xA8A5, 1, QStringLiteral("Old"), QList{configCollection});
    QVERIFY(m_calls.isEmpty());

    const auto device = replacement.plug(0xA8A5, 2, QStringLiteral("New"), QList{configCollection});
    QCOMPARE(m_devices, QList<HidDevicePtr>{device});
    // The replacement is a local that dies when this function returns, before cleanup() runs, so
    // the monitor has to drop it here.
    HidMonitor::reset();
}

void TestHidMonitor::monitoringStartedBeforeBackendSubscribesWhenItComes()
{
    // Undoes the setBackend() call in init(), so that monitoring starts with no backend at all.
    HidMonitor::reset();
    HidMonitor::on(HidMonitor::removeEvent, recorder(QStringLiteral("remove")));
    HidMonitor::startMonitoring(); // a screen shown before HID access is set up

    // Attaching the backend must make up for the subscription that startMonitoring() could not
    // make.
    HidMonitor::setBackend(m_backend.get());
    const auto device = m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    m_backend->unplug(device);
    QCOMPARE(m_devices, QList<HidDevicePtr>{device});

    // Monitoring that was stopped again stays silent on a new backend.
    HidMonitor::stopMonitoring();
    FakeHidBackend replacement;
    HidMonitor::setBackend(&replacement);
    replacement.unplug(replacement.plug(0xA8A5, 2, QStringLiteral("Mouse"), QList{configCollection}));
    // Still the single entry from the first backend; the removal on the replacement was not
    // forwarded.
    QCOMPARE(m_calls, QStringList{QStringLiteral("remove")});
    HidMonitor::reset();
}

void TestHidMonitor::unknownEventIsIgnored()
{
    // Makes the warning part of the test: on() must report the unknown name.
    QTest::ignoreMessage(QtWarningMsg, "Unknown device event disconnect");
    HidMonitor::on(u"disconnect", recorder(QStringLiteral("never")));
    HidMonitor::startMonitoring();

    // Plugging and unplugging together show that the listener was not filed under either known
    // event.
    const auto device = m_backend->plug(0xA8A5, 1, QStringLiteral("Mouse"), QList{configCollection});
    m_backend->unplug(device);
    QVERIFY(m_calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestHidMonitor)
#include "tst_hidmonitor.moc"
