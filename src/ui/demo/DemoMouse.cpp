/*
 * Presents two simulated devices, a receiver and a cable, as one mouse, by keeping at most one of
 * them plugged in once construction is done. The constructor adds both to the backend, ties them
 * to one memory file, grants them and then unplugs the cable. Later calls go to the device of the
 * current link, and changes are announced through stateChanged.
 */
#include "demo/DemoMouse.h"

#include "common/Logging.h"
#include "device/hid/HidRegistry.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/MouseMemoryFile.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMouse.h"

namespace pelmar {

using sim::MouseFirmware;
using sim::SimulatedMousePreset;

DemoMouse::DemoMouse(sim::SimulatedBackend &backend, HidRegistry &registry, const QString &memoryPath,
                     QObject *parent)
    : DemoMouse(backend, registry, SimulatedMousePreset::dongle(), memoryPath, parent)
{
}

namespace {

// Compares names only. Both standard presets count as the same mouse, so starting on the cable
// still uses the dongle's default memory file.
bool isStandard(const SimulatedMousePreset &model)
{
    return model.name == SimulatedMousePreset::cable().name || model.name == SimulatedMousePreset::dongle().name;
}

} // namespace

DemoMouse::DemoMouse(sim::SimulatedBackend &backend, HidRegistry &registry, const SimulatedMousePreset &model,
                     const QString &memoryPath, QObject *parent)
    : QObject(parent)
    , m_backend(&backend)
    , m_memoryPath(!memoryPath.isEmpty()   ? memoryPath
                   : isStandard(model) ? sim::MouseMemoryFile::defaultPath(SimulatedMousePreset::dongle().name)
                                       : sim::MouseMemoryFile::defaultPath(model.name))
{
    m_receiver = backend.addMouse(isStandard(model) ? SimulatedMousePreset::dongle() : model);
    m_cable = backend.addMouse(SimulatedMousePreset::cable());
    for (MouseFirmware *firmware : {m_receiver, m_cable}) {
        // A failed attach is only logged; setup goes on with the grant.
        QString error;
        if (!firmware->attachStorage(m_memoryPath, &error))
            qCWarning(lcSim).noquote() << "demo mouse memory not kept:" << error;
        // Granted as if the user had chosen it before; grants follow the
        // interface, not the device object, so they hold across replugs.
        if (const auto device = backend.device(firmware))
            registry.grant(device);
    }
    // Both appearances were present for the grant; the mouse starts on its receiver.
    backend.unplug(m_cable);
    // Must come before setLink, which writes these cached values into the cable's firmware;
    // otherwise it would get 0 percent and not charging.
    m_batteryLevel = m_receiver->batteryLevel();
    m_charging = m_receiver->isCharging();
    if (model.name == SimulatedMousePreset::cable().name)
        setLink(Link::Cable);
}

// Follows the link alone, so it still returns a firmware while the mouse is unplugged.
MouseFirmware *DemoMouse::activeFirmware() const
{
    return m_link == Link::Cable ? m_cable : m_receiver;
}

void DemoMouse::pressDpiButton()
{
    if (m_plugged)
        activeFirmware()->pressDpiButton();
}

// Choosing the other link also plugs in an unplugged mouse; choosing the current one changes
// nothing.
void DemoMouse::setLink(Link link)
{
    if (link == m_link || !m_backend)
        return;
    // Has to precede the change of m_link, since activeFirmware() would then name the new device
    // and leave the old one plugged in.
    if (m_plugged)
        m_backend->unplug(activeFirmware());
    m_link = link;
    m_plugged = true;
    m_backend->plug(activeFirmware());
    // Brings the appearance now in use up to date with the shared memory.
    activeFirmware()->changeBattery(m_batteryLevel, m_charging);
    emit stateChanged();
}

void DemoMouse::setBatteryLevel(int percent)
{
    // Out-of-range input is clamped: 130 becomes 100, and -5 becomes 0.
    m_batteryLevel = std::clamp(percent, 0, 100);
    activeFirmware()->changeBattery(m_batteryLevel, m_charging);
    emit stateChanged();
}

void DemoMouse::setCharging(bool charging)
{
    m_charging = charging;
    activeFirmware()->changeBattery(m_batteryLevel, m_charging);
    emit stateChanged();
}

void DemoMouse::unplug()
{
    if (!m_plugged || !m_backend)
        return;
    m_backend->unplug(activeFirmware());
    m_plugged = false;
    emit stateChanged();
}

// Also works on a mouse that is still plugged in, which goes through the backend's replug instead
// of plug. Either way it ends plugged in on the same link.
void DemoMouse::replug()
{
    if (!m_backend)
        return;
    if (m_plugged)
        m_backend->replug(activeFirmware());
    else
        m_backend->plug(activeFirmware());
    m_plugged = true;
    emit stateChanged();
}

} // namespace pelmar
