#pragma once

#include "device/hid/HidBackend.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelmar {

// A hidraw node's HID device as sysfs describes it: HID_ID and HID_NAME from
// its uevent file and the top-level collections of its report descriptor.
// The udev rule's helper (pelmar-hid-classify) and the access check judge a
// node by it, so the node the rule opens is the one the check looks at.
struct HidrawSysfsDevice
{
    int vendorId = -1;
    int productId = -1;
    QString productName;
    QList<HidCollection> collections;

    // The mouse's configuration interface, by the program's own test, of
    // one of the mouse's vendors: what the udev rule gives the user.
    bool isMouseConfigInterface() const;

    // `hidrawDir` is the node's folder in sysfs (/sys/class/hidraw/hidrawN,
    // or the device path udev names); its HID device is `device` in it.
    // std::nullopt when the uevent names no HID device or the report
    // descriptor cannot be read.
    static std::optional<HidrawSysfsDevice> read(const QString &hidrawDir);
};

} // namespace pelmar
