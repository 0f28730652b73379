#pragma once

#include "device/hid/HidBackend.h"

#include <QHash>

#include <memory>

namespace pelmar {

class HidapiDevice;
class UdevMonitor;

// The real HID devices, through hidapi (hidraw on Linux). Arrivals and removals
// come from a udev monitor on Linux; without one, enumerate() still notices
// devices that went away.
class HidapiBackend : public HidBackend
{
    Q_OBJECT

public:
    // Aborts the program when PELMAR_NO_REAL_HID is set, so that nothing run
    // under that guard (every test) can reach real hardware.
    explicit HidapiBackend(QObject *parent = nullptr);
    ~HidapiBackend() override;

    QList<HidDevicePtr> enumerate() override;

private:
    struct Entry
    {
        std::shared_ptr<HidapiDevice> device;
        // deviceConnected was emitted for it (devices present at start never are).
        bool announced = false;
    };

    // Updates the device table from the system's list; returns the present
    // devices in the system's order and the ones that disappeared.
    QList<HidDevicePtr> scan(QList<std::shared_ptr<HidapiDevice>> *gone);
    void removeDevice(const QString &path);
    void handleAdded(const QString &path);
    void retire(const QList<std::shared_ptr<HidapiDevice>> &gone);

    QHash<QString, Entry> m_devices; // by hidapi path
    std::unique_ptr<UdevMonitor> m_udev;
};

} // namespace pelmar
