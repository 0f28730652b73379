#pragma once

#include "device/hid/HidBackend.h"
#include "device/hid/HidapiDeviceTable.h"

#include <memory>

namespace pelmar {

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
    HidapiDeviceTable::Update scan();
    void handleAdded(const QString &path);
    void handleRemoved(const QString &path);

    HidapiDeviceTable m_devices;
    std::unique_ptr<UdevMonitor> m_udev;
};

} // namespace pelmar
