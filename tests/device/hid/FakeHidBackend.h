#pragma once

#include "FakeHidDevice.h"

#include "device/hid/HidBackend.h"

#include <memory>

namespace pelmar::test {

// Devices come and go when the test plugs and unplugs them; enumerate() hands
// out the same objects for as long as they stay plugged in.
class FakeHidBackend : public HidBackend
{
public:
    QList<HidDevicePtr> enumerate() override
    {
        ++enumerations;
        return plugged;
    }

    template<typename... Args>
    std::shared_ptr<FakeHidDevice> plug(Args &&...args)
    {
        auto device = std::make_shared<FakeHidDevice>(std::forward<Args>(args)...);
        plugged.append(device);
        emit deviceConnected(device);
        return device;
    }

    void unplug(const HidDevicePtr &device)
    {
        plugged.removeAll(device);
        emit deviceDisconnected(device);
    }

    QList<HidDevicePtr> plugged;
    int enumerations = 0;
};

} // namespace pelmar::test
