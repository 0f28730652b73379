/*
 * Both constructors end in connectTo, which builds a device lookup that knows a single entry, a
 * command channel over it, and the mouse object on top.
 */
#include "BenchRig.h"

#include "device/sim/SimulatedMouse.h"

namespace pelmar::bench {

BenchRig::BenchRig(int replyLatencyMs)
    : m_firmware(m_backend.addMouse(sim::SimulatedMousePreset::cable()))
{
    m_firmware->setReplyLatency(replyLatencyMs);
    connectTo(m_backend.device(m_firmware));
}

BenchRig::BenchRig(HidDevicePtr device)
{
    connectTo(std::move(device));
}

void BenchRig::connectTo(HidDevicePtr device)
{
    m_device = device;
    // Set before the entry copies it: the lookup below matches on that copy.
    device->address = QStringLiteral("bench");
    HidDeviceInfo entry {device, device->vendorId(), device->productId(), device->address, device->productName()};
    // The entry is captured by value because the link keeps this lookup after connectTo returns.
    m_link = std::make_unique<DeviceLinkContext>([entry](const QString &address) -> std::optional<HidDeviceInfo> {
        if (address == entry.address)
            return entry;
        return std::nullopt;
    });
    m_channel = CommandChannel::create(*m_link, entry.address);
    m_mouse = std::make_unique<ConnectedMouse>(m_channel);
}

BenchRig::~BenchRig()
{
    m_mouse.reset();
    // Drops only the rig's own share of the channel.
    m_channel.reset();
    m_link.reset();
}

} // namespace pelmar::bench
