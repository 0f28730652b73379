/*
 * Makes and keeps one shared DeviceAddressState per device address. The first addressState call
 * for an address looks up its entry, builds the lock and then the handle, and stores the result.
 * Later calls return the same object, so channels of one address share its queue, lock and known
 * memory. A new clock or lock directory affects only states made afterwards.
 */
#include "device/link/DeviceLinkContext.h"

#include "common/DataPaths.h"
#include "common/Logging.h"
#include "device/hid/HidRegistry.h"
#include "device/link/PendingReply.h"

namespace pelmar {

DeviceLinkContext::DeviceLinkContext(DeviceLookup lookup, QObject *parent)
    : QObject(parent)
    , m_lookup(std::move(lookup))
    , m_clock(steadyLinkClock())
    , m_lockDirectory(runtimeDirectory())
{
}

DeviceLinkContext::DeviceLinkContext(const HidRegistry &registry, QObject *parent)
    : DeviceLinkContext([&registry](const QString &address) { return registry.lookup(address); }, parent)
{
}

DeviceLinkContext::~DeviceLinkContext() = default;

void DeviceLinkContext::setClock(LinkClock clock)
{
    m_clock = std::move(clock);
}

void DeviceLinkContext::setLockDirectory(const QString &directory)
{
    m_lockDirectory = directory;
}

std::shared_ptr<DeviceAddressState> DeviceLinkContext::addressState(const QString &address)
{
    if (auto known = m_addresses.value(address))
        return known;
    std::optional<HidDeviceInfo> entry = m_lookup ? m_lookup(address) : std::nullopt;
    // A failed lookup is not stored, so a later call asks again.
    if (!entry) {
        qCWarning(lcChannel).noquote() << "no registered device at address" << address;
        return nullptr;
    }
    auto state = std::make_shared<DeviceAddressState>();
    // Read before the entry is moved into the handle below. Without a device or key, the lock gets
    // an empty path.
    const QString lockKey = entry->_device ? entry->_device->lockKey() : QString();
    state->lock = std::make_shared<DeviceLock>(
        lockKey.isEmpty() ? QString() : DeviceLock::filePathFor(m_lockDirectory, lockKey));
    state->handle = std::make_unique<HidDeviceHandle>(std::move(*entry), m_clock);
    m_addresses.insert(address, state);
    return state;
}

HidDeviceHandle *DeviceLinkContext::handle(const QString &address) const
{
    const auto state = m_addresses.value(address);
    return state ? state->handle.get() : nullptr;
}

} // namespace pelmar
