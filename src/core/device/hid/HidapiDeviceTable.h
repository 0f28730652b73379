#pragma once

#include "device/hid/HidapiDevice.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

namespace pelmar {

// One HidapiDevice per plugged-in interface, kept from listing to listing: the
// same object while the interface stays, a new one after a replug, even when
// the replugged interface gets the same path.
class HidapiDeviceTable
{
public:
    using DevicePtr = std::shared_ptr<HidapiDevice>;
    // Fills in what is costly to learn (the collections) for a new device only.
    using Describe = std::function<void(HidapiDevice::Description &)>;

    struct Update
    {
        QList<DevicePtr> present; // in the order of the listing
        QList<DevicePtr> gone;    // retired: closed and refusing to open
    };

    // Takes the system's current listing (one entry per path).
    Update update(const QList<HidapiDevice::Description> &listed, const Describe &describe);

    DevicePtr find(const QString &path) const;
    // Removes the device on `path` and retires it; null when there is none.
    DevicePtr remove(const QString &path);
    // True the first time it is called for the device on `path`: its arrival
    // has not been reported yet. Devices present at start are never reported.
    bool markAnnounced(const QString &path);
    void retireAll();

private:
    struct Entry
    {
        DevicePtr device;
        bool announced = false;
    };

    QHash<QString, Entry> m_entries; // by hidapi path
};

} // namespace pelmar
