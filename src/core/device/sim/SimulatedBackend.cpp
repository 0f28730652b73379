/*
 * Offers simulated mice through the same backend interface as real HID devices. Each mouse has a
 * slot whose firmware lives as long as the backend, while the device object exists only while the
 * mouse is plugged in. Plugging and unplugging change the slot at once and announce it later
 * through the event loop, so enumerate() may already show a change whose signal is still to come.
 */
#include "device/sim/SimulatedBackend.h"

#include "common/Logging.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedMouse.h"

namespace pelmar::sim {

// Slots are held by pointer, so their addresses stay valid when more mice are added; the handler
// in afterFrames() depends on that.
struct SimulatedBackend::Slot
{
    std::unique_ptr<MouseFirmware> firmware;
    QString serial;
    std::shared_ptr<SimulatedMouse> device; // null while unplugged
    QMetaObject::Connection fault;
};

SimulatedBackend::SimulatedBackend(QObject *parent)
    : HidBackend(parent)
{
}

SimulatedBackend::~SimulatedBackend()
{
    // Device objects may outlive the backend in their holders' hands; they
    // must not keep talking to firmware that is about to go.
    for (auto &slot : m_slots) {
        if (slot->device)
            slot->device->detach();
    }
}

// The mouse starts plugged in, but no deviceConnected is emitted for it; enumerate() finds it.
MouseFirmware *SimulatedBackend::addMouse(const SimulatedMousePreset &preset)
{
    auto slot = std::make_unique<Slot>();
    slot->firmware = std::make_unique<MouseFirmware>(preset);
    // Numbered from 1 and padded to four digits: the first mouse is SIM0001, the tenth SIM0010.
    slot->serial = QStringLiteral("SIM%1").arg(m_slots.size() + 1, 4, 10, QLatin1Char('0'));
    slot->device = std::make_shared<SimulatedMouse>(slot->firmware.get(), slot->serial);
    MouseFirmware *mouse = slot->firmware.get();
    m_slots.push_back(std::move(slot));
    return mouse;
}

QList<MouseFirmware *> SimulatedBackend::mice() const
{
    QList<MouseFirmware *> list;
    for (const auto &slot : m_slots)
        list.append(slot->firmware.get());
    return list;
}

SimulatedBackend::Slot *SimulatedBackend::slotOf(MouseFirmware *mouse) const
{
    for (const auto &slot : m_slots) {
        if (slot->firmware.get() == mouse)
            return slot.get();
    }
    return nullptr;
}

std::shared_ptr<SimulatedMouse> SimulatedBackend::device(MouseFirmware *mouse) const
{
    const Slot *slot = slotOf(mouse);
    return slot ? slot->device : nullptr;
}

void SimulatedBackend::plug(MouseFirmware *mouse)
{
    Slot *slot = slotOf(mouse);
    if (!slot || slot->device)
        return;
    // A new device object with the old serial: one detached by unplug() is not used again.
    slot->device = std::make_shared<SimulatedMouse>(mouse, slot->serial);
    const HidDevicePtr device = slot->device;
    QMetaObject::invokeMethod(this, [this, device] { emit deviceConnected(device); }, Qt::QueuedConnection);
}

void SimulatedBackend::unplug(MouseFirmware *mouse)
{
    Slot *slot = slotOf(mouse);
    if (!slot || !slot->device)
        return;
    // This copy keeps the device alive after the slot lets go of it, until the queued signal has
    // been delivered.
    const HidDevicePtr device = slot->device;
    slot->device->detach();
    slot->device.reset();
    QMetaObject::invokeMethod(this, [this, device] { emit deviceDisconnected(device); }, Qt::QueuedConnection);
}

// Both signals are queued in this order, so listeners hear of the old device's departure before
// the new one arrives.
void SimulatedBackend::replug(MouseFirmware *mouse)
{
    unplug(mouse);
    plug(mouse);
}

void SimulatedBackend::unplugAfterFrames(MouseFirmware *mouse, int frames)
{
    afterFrames(mouse, frames, false);
}

void SimulatedBackend::replugAfterFrames(MouseFirmware *mouse, int frames)
{
    afterFrames(mouse, frames, true);
}

void SimulatedBackend::afterFrames(MouseFirmware *mouse, int frames, bool comeBack)
{
    Slot *slot = slotOf(mouse);
    if (!slot)
        return;
    // One planned fault per mouse: a new request replaces the one still waiting.
    disconnect(slot->fault);
    // With 3, the third frame from now triggers the fault; 0 and negative numbers count as 1. The
    // counter is shared because the handler's own captures are const.
    auto remaining = std::make_shared<int>(qMax(1, frames));
    slot->fault = connect(mouse, &MouseFirmware::frameReceived, this, [this, slot, mouse, remaining, comeBack] {
        if (--*remaining > 0)
            return;
        // Disconnected before acting, so the fault happens once and later frames are not counted.
        disconnect(slot->fault);
        qCInfo(lcSim) << "simulated mouse" << slot->serial << (comeBack ? "replugged" : "unplugged")
                      << "after a frame";
        if (comeBack)
            replug(mouse);
        else
            unplug(mouse);
    });
}

QList<HidDevicePtr> SimulatedBackend::enumerate()
{
    QList<HidDevicePtr> devices;
    for (const auto &slot : m_slots) {
        if (slot->device)
            devices.append(slot->device);
    }
    return devices;
}

} // namespace pelmar::sim
