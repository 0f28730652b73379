#pragma once

#include "device/hid/HidDeviceFilter.h"
#include "home/DeviceChooserModel.h"
#include "router/Router.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>

#include <memory>

namespace pelmar {

class HidRegistry;
class MonitorSubscription;

// The logic of the home screen: which granted mice are plugged in (one card
// each), the add-device flow through the device chooser, the debounced
// refresh on every arrival and removal, and opening a device's settings page.
//
// Created from QML it starts by itself when the screen is complete; created
// from C++ call start(). It never connects to a mouse.
class HomeScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // One entry per card, in the registry's order: { address, productName }.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY devicesChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(int refreshCounter READ refreshCounter NOTIFY refreshCounterChanged)
    Q_PROPERTY(pelmar::Router *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(pelmar::DeviceChooserModel *chooser READ chooser CONSTANT)

public:
    static constexpr int refreshDebounceMs = 300;
    // The mouse's configuration collection, the only filter the screen uses.
    static QList<HidDeviceFilter> deviceFilters();

    explicit HomeScreenModel(QObject *parent = nullptr);
    ~HomeScreenModel() override;

    // Defaults to the host's registry (DeviceAccess).
    void setRegistry(HidRegistry *registry);

    QVariantList devices() const { return m_devices; }
    int deviceCount() const { return int(m_devices.size()); }
    bool isBusy() const { return m_busy; }
    int refreshCounter() const { return m_refreshCounter; }
    Router *router() const { return m_router; }
    void setRouter(Router *router);
    DeviceChooserModel *chooser() const { return m_chooser.get(); }
    bool isRefreshPending() const { return m_refreshTimer.isActive(); }

    // Lists at once, schedules a second listing and subscribes to arrivals
    // and removals. Once only.
    Q_INVOKABLE void start();
    // Restarts the 300 ms wait for the next listing.
    Q_INVOKABLE void scheduleRefresh();
    // The add-device button.
    Q_INVOKABLE void addDevice();
    // Goes to the settings page of the device called `productName`.
    Q_INVOKABLE void openDevice(const QString &productName);

    QCoro::Task<> refreshDeviceList();
    QCoro::Task<> onAddDevice();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void devicesChanged();
    void busyChanged();
    void refreshCounterChanged();
    void routerChanged();

private:
    void incrementRefreshCounter();
    void setBusy(bool busy);
    HidRegistry *registry() const;

    QPointer<HidRegistry> m_registry;
    QPointer<Router> m_router;
    std::shared_ptr<DeviceChooserModel> m_chooser;
    QTimer m_refreshTimer;
    std::unique_ptr<MonitorSubscription> m_monitor;
    QVariantList m_devices;
    int m_refreshCounter = 0;
    bool m_busy = false;
    bool m_started = false;
    bool m_closing = false; // flows resumed by the destructor stop at once
};

} // namespace pelmar
