#pragma once

#include "device/hid/HidBackend.h"

#include <QString>

#include <optional>

namespace pelmar {

// Registry entry of one HID device address.
struct HidDeviceInfo
{
    HidDevicePtr _device;  // the platform device object (not owned here)
    int vendorId = -1;
    int productId = -1;
    QString address;
    std::optional<QString> productName; // normalised
};

} // namespace pelmar
