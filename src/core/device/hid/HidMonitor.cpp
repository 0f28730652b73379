/*
 * Relays a backend's arrival and removal signals to two listener lists, all held in static state.
 * Being subscribed and forwarding are separate: startMonitoring or setBackend makes the
 * connections, while s_shouldMonitor decides at each notification whether it is passed on.
 * Notifications that come while the switch is off are dropped, not kept for later. Listeners can
 * be added in any state, before a backend exists or while monitoring is off.
 */
#include "device/hid/HidMonitor.h"

#include "common/Logging.h"

namespace pelmar {

HidMonitor::Listener HidMonitor::listener(Callback callback)
{
    return std::make_shared<const Callback>(std::move(callback));
}

void HidMonitor::setBackend(HidBackend *backend)
{
    if (backend == s_backend)
        return;
    // Monitoring that was started before any backend existed subscribes now,
    // so a screen shown before the host set up HID access still hears of
    // arrivals and removals.
    const bool wasSubscribed = !s_subscribedBackend.isNull();
    // This clears s_subscribedBackend, so wasSubscribed has to be read first. With a null backend
    // the subscribe below returns at once; if s_shouldMonitor is set, the next backend is still
    // subscribed to.
    unsubscribe();
    s_backend = backend;
    if (wasSubscribed || s_shouldMonitor)
        subscribe();
}

void HidMonitor::startMonitoring()
{
    s_shouldMonitor = true;
    subscribe();
}

void HidMonitor::stopMonitoring()
{
    s_shouldMonitor = false;
}

void HidMonitor::on(QStringView event, const Listener &listener)
{
    // Null handles are kept out because dispatch calls what is in the list without checking.
    if (QList<Listener> *listeners = listenersFor(event); listeners && listener)
        listeners->append(listener);
}

void HidMonitor::off(QStringView event, const Listener &listener)
{
    if (QList<Listener> *listeners = listenersFor(event))
        listeners->removeAll(listener);
}

void HidMonitor::onConnect(const HidDevicePtr &device)
{
    // Tested once per notification: a listener that stops monitoring does not cut the current
    // round short, but the next notification is dropped.
    if (s_shouldMonitor)
        dispatch(s_connectListeners, device);
}

void HidMonitor::onDisconnect(const HidDevicePtr &device)
{
    if (s_shouldMonitor)
        dispatch(s_removeListeners, device);
}

void HidMonitor::reset()
{
    unsubscribe();
    s_backend = nullptr;
    s_shouldMonitor = false;
    s_connectListeners.clear();
    s_removeListeners.clear();
}

QList<HidMonitor::Listener> *HidMonitor::listenersFor(QStringView event)
{
    if (event == connectEvent)
        return &s_connectListeners;
    if (event == removeEvent)
        return &s_removeListeners;
    qCWarning(lcHid).noquote() << "Unknown device event" << event.toString();
    return nullptr;
}

void HidMonitor::subscribe()
{
    // Connecting twice to one backend would run the listeners twice per signal. Both pointers are
    // QPointers, so a destroyed backend reads as null and counts as none.
    if (!s_backend || s_subscribedBackend == s_backend)
        return;
    unsubscribe();
    s_subscribedBackend = s_backend;
    s_connectSubscription = QObject::connect(s_backend, &HidBackend::deviceConnected, s_backend,
                                             [](const HidDevicePtr &device) { onConnect(device); });
    s_disconnectSubscription = QObject::connect(s_backend, &HidBackend::deviceDisconnected, s_backend,
                                                [](const HidDevicePtr &device) { onDisconnect(device); });
}

void HidMonitor::unsubscribe()
{
    // Disconnecting an empty or already broken connection merely returns false, so this may run
    // without a subscription.
    QObject::disconnect(s_connectSubscription);
    QObject::disconnect(s_disconnectSubscription);
    s_subscribedBackend = nullptr;
}

void HidMonitor::dispatch(const QList<Listener> &listeners, const HidDevicePtr &device)
{
    // A listener may add or remove listeners; this round calls the list as it
    // stood when the notification came.
    const QList<Listener> snapshot = listeners;
    for (const Listener &listener : snapshot)
        (*listener)(device);
}

} // namespace pelmar
