#pragma once

#include "device/hid/DeviceChooser.h"
#include "device/hid/HidBackend.h"
#include "device/hid/HidDeviceFilter.h"
#include "device/hid/HidDeviceInfo.h"
#include "device/hid/HidGrantStore.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace pelmar {

class KeyValueStore;

// Finds the mouse's configuration interface among the devices the user has
// granted, gives every device object an address and remembers what it has
// seen. Everything above this layer works with addresses and HidDeviceInfo.
class HidRegistry : public QObject
{
    Q_OBJECT

public:
    HidRegistry(HidBackend &backend, KeyValueStore &store, QObject *parent = nullptr);

    HidBackend &backend() const { return m_backend; }

    static QString getDeviceType(const HidDevice &device);
    // A mouse with the configuration collection: what the program talks to.
    static bool isMouseConfigInterface(const HidDevice &device);

    // The granted devices that are mouse configuration interfaces, in the
    // backend's order.
    QList<HidDevicePtr> getFilteredDevices() const;

    // Offers every present device matching `filters` to the device chooser and
    // grants and registers what the user picked. std::nullopt when there is no
    // chooser, the user cancelled, or the registry went away meanwhile.
    QCoro::Task<std::optional<QList<HidDevicePtr>>> requestDevice(QList<HidDeviceFilter> filters);

    // The registered entries of getFilteredDevices(); when that list is empty,
    // or `force` is set, the chooser is asked first. Empty when it is refused.
    QCoro::Task<QList<HidDeviceInfo>> devices(bool force = false, QList<HidDeviceFilter> filters = {});

    // Every present mouse configuration interface, granted or not, registered.
    // For the command-line tool, which runs on behalf of the user directly.
    QList<HidDeviceInfo> allMatchingDevices();

    // Gives the device its address on first sight and (re)writes its entry.
    HidDeviceInfo registerDevice(const HidDevicePtr &device);
    std::optional<HidDeviceInfo> lookup(const QString &address) const;
    // Address -> entry of every device ever registered; never shrinks.
    const QHash<QString, HidDeviceInfo> &hid_cache() const { return m_hidCache; }

    // Grants the device for good; false, with grantNotStored(), when the
    // grant could not be stored (the device then stays ungranted).
    bool grant(const HidDevicePtr &device);
    bool isGranted(const HidDevice &device) const;

    void setDeviceChooser(std::shared_ptr<DeviceChooser> chooser) { m_chooser = std::move(chooser); }

signals:
    void grantNotStored();

private:
    HidBackend &m_backend;
    HidGrantStore m_grants;
    std::shared_ptr<DeviceChooser> m_chooser;
    QHash<QString, HidDeviceInfo> m_hidCache;
};

} // namespace pelmar
