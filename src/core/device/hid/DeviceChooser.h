#pragma once

#include "device/hid/HidBackend.h"

#include <QCoro/QCoroTask>

#include <QList>

#include <optional>

namespace pelmar {

// Asks the user which devices the program may use. The interface supplies the
// implementation; the registry calls it from requestDevice().
class DeviceChooser
{
public:
    virtual ~DeviceChooser() = default;

    // Shows `candidates` (every present device that matches the request's
    // filters) and resolves with the devices the user granted, or std::nullopt
    // when the user cancelled or the request was refused.
    virtual QCoro::Task<std::optional<QList<HidDevicePtr>>> choose(QList<HidDevicePtr> candidates) = 0;
};

} // namespace pelmar
