#pragma once

#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"

#include <memory>

namespace pelmar::bench {

// One simulated mouse behind the program's own command channel and mouse
// object: what the benchmark drives. Or, made from a device of another
// backend, that device (a mouse through the kernel); it then has no firmware.
class BenchRig
{
public:
    explicit BenchRig(int replyLatencyMs);
    explicit BenchRig(HidDevicePtr device);
    ~BenchRig();

    bool isSimulated() const { return m_firmware != nullptr; }
    sim::MouseFirmware &firmware() const { return *m_firmware; }
    CommandChannel &channel() const { return *m_channel; }
    ConnectedMouse &mouse() const { return *m_mouse; }
    HidDevicePtr device() const { return m_device; }

private:
    void connectTo(HidDevicePtr device);

    sim::SimulatedBackend m_backend;
    sim::MouseFirmware *m_firmware = nullptr;
    HidDevicePtr m_device;
    std::unique_ptr<DeviceLinkContext> m_link;
    std::shared_ptr<CommandChannel> m_channel;
    std::unique_ptr<ConnectedMouse> m_mouse;
};

} // namespace pelmar::bench
