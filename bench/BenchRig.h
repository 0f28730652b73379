#pragma once

#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"

#include <memory>

namespace pelmar::bench {

// One simulated mouse behind the program's own command channel and mouse
// object: what the benchmark drives.
class BenchRig
{
public:
    explicit BenchRig(int replyLatencyMs);
    ~BenchRig();

    sim::MouseFirmware &firmware() const { return *m_firmware; }
    CommandChannel &channel() const { return *m_channel; }
    ConnectedMouse &mouse() const { return *m_mouse; }
    HidDevicePtr device() const { return m_backend.device(m_firmware); }

private:
    sim::SimulatedBackend m_backend;
    sim::MouseFirmware *m_firmware;
    std::unique_ptr<DeviceLinkContext> m_link;
    std::shared_ptr<CommandChannel> m_channel;
    std::unique_ptr<ConnectedMouse> m_mouse;
};

} // namespace pelmar::bench
