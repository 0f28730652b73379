#pragma once

#include "device/hid/HidBackend.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringView>

#include <functional>
#include <memory>

namespace pelmar {

// Forwards the backend's arrival and removal notifications to whoever listens.
// One for the whole program: every member is static, and so is the on/off
// switch, so a screen that stops monitoring silences every other screen's
// listeners too until someone starts monitoring again.
class HidMonitor
{
public:
    static constexpr QStringView connectEvent = u"connect";
    static constexpr QStringView removeEvent = u"remove";

    using Callback = std::function<void(const HidDevicePtr &device)>;
    // A listener is identified by this handle: keep it to remove the listener
    // again. Adding one handle twice makes it run twice.
    using Listener = std::shared_ptr<const Callback>;
    static Listener listener(Callback callback);

    HidMonitor() = delete;

    // The backend whose notifications are forwarded. Moving to another backend
    // carries an existing subscription along; when monitoring is on, the new
    // backend is subscribed to even if the old one was not.
    static void setBackend(HidBackend *backend);

    static bool shouldMonitor() { return s_shouldMonitor; }
    // Turns forwarding on and subscribes to the backend, once.
    static void startMonitoring();
    // Turns forwarding off; the subscription stays.
    static void stopMonitoring();

    // event is connectEvent or removeEvent; other names are ignored.
    static void on(QStringView event, const Listener &listener);
    // Removes every occurrence of the listener from that event's list.
    static void off(QStringView event, const Listener &listener);

    static void onConnect(const HidDevicePtr &device);
    static void onDisconnect(const HidDevicePtr &device);

    // Back to the state at program start: no backend, no subscription, no
    // listeners, monitoring off. For tests.
    static void reset();

private:
    static QList<Listener> *listenersFor(QStringView event);
    static void subscribe();
    static void unsubscribe();
    static void dispatch(const QList<Listener> &listeners, const HidDevicePtr &device);

    static inline bool s_shouldMonitor = false;
    static inline QList<Listener> s_connectListeners;
    static inline QList<Listener> s_removeListeners;
    static inline QPointer<HidBackend> s_backend;
    static inline QPointer<HidBackend> s_subscribedBackend;
    static inline QMetaObject::Connection s_connectSubscription;
    static inline QMetaObject::Connection s_disconnectSubscription;
};

} // namespace pelmar
