#pragma once

#include "device/hid/HidBackend.h"
#include "device/sim/SimulatedMouse.h"
#include "device/sim/SimulatedMousePreset.h"

#include <QList>

#include <memory>
#include <vector>

namespace pelmar::sim {

class MouseFirmware;

// A bus of simulated mice. It owns the mice (their firmware) and the device
// objects of those currently plugged in. Plug and unplug notifications arrive
// through the event loop, as the platform's would; the device's state changes
// at once.
class SimulatedBackend : public HidBackend
{
    Q_OBJECT

public:
    explicit SimulatedBackend(QObject *parent = nullptr);
    ~SimulatedBackend() override;

    // A mouse that was already plugged in when the program looked: listed by
    // enumerate() without a connect notification.
    MouseFirmware *addMouse(const SimulatedMousePreset &preset);
    QList<MouseFirmware *> mice() const;

    // The device object of a plugged-in mouse, or null while it is unplugged.
    std::shared_ptr<SimulatedMouse> device(MouseFirmware *mouse) const;

    void plug(MouseFirmware *mouse);
    void unplug(MouseFirmware *mouse);
    // Unplugs and plugs in again: the mouse comes back as a new device object.
    void replug(MouseFirmware *mouse);
    // Faults in the middle of an operation: right after the mouse has taken
    // its next `frames` frames, it is unplugged (and, for replug, comes back).
    void unplugAfterFrames(MouseFirmware *mouse, int frames);
    void replugAfterFrames(MouseFirmware *mouse, int frames);

    QList<HidDevicePtr> enumerate() override;

private:
    struct Slot;
    Slot *slotOf(MouseFirmware *mouse) const;
    void afterFrames(MouseFirmware *mouse, int frames, bool comeBack);

    std::vector<std::unique_ptr<Slot>> m_slots;
};

} // namespace pelmar::sim
