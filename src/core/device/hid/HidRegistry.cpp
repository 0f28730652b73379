/*
 * Turns backend devices into entries with an address and decides which of them the user has
 * granted. devices() looks for granted mouse configuration interfaces and, when it finds none or
 * is forced, awaits requestDevice, which offers candidates, stores the grants and registers the
 * picks; then it filters again. registerDevice fills the cache that lookup reads, while grants are
 * read from the store, so a device can be cached without being granted. Both coroutines check that
 * the registry still exists after waiting.
 */
#include "device/hid/HidRegistry.h"

#include "common/Logging.h"
#include "device/hid/HidDeviceType.h"
#include "device/hid/ProductName.h"

#include <QPointer>
#include <QUuid>


namespace pelmar {

HidRegistry::HidRegistry(HidBackend &backend, KeyValueStore &store, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_grants(store)
{
}

QString HidRegistry::getDeviceType(const HidDevice &device)
{
    // The pelmar:: prefix picks the free function; the bare name would find this member and
    // recurse without end.
    return pelmar::getDeviceType(device);
}

bool HidRegistry::isMouseConfigInterface(const HidDevice &device)
{
    // getDeviceType says so when the device lists no collections.
    return getDeviceType(device) == QLatin1String(HidDeviceType::Mouse)
           && pelmar::isMouseConfigInterface(device.vendorId(), device.collections().value_or(QList<HidCollection>{}));
}

QList<HidDevicePtr> HidRegistry::getFilteredDevices() const
{
    // Read once for the whole pass; calling isGranted for each device would load and parse the
    // stored list each time.
    const QStringList granted = m_grants.grantKeys();
    QList<HidDevicePtr> result;
    for (const HidDevicePtr &device : m_backend.enumerate()) {
        if (device && granted.contains(device->grantKey()) && isMouseConfigInterface(*device))
            result.append(device);
    }
    return result;
}

QCoro::Task<std::optional<QList<HidDevicePtr>>> HidRegistry::requestDevice(QList<HidDeviceFilter> filters)
{
    // Keep the chooser alive for the whole question even if it is replaced.
    const std::shared_ptr<DeviceChooser> chooser = m_chooser;
    if (!chooser) {
        qCDebug(lcHid) << "No device chooser: request refused";
        co_return std::nullopt;
    }

    QList<HidDevicePtr> candidates;
    for (const HidDevicePtr &device : m_backend.enumerate()) {
        if (device && HidDeviceFilter::anyMatches(filters, *device))
            candidates.append(device);
    }

    // The registry may be destroyed while the user decides. The pointer then turns null, and the
    // check after the wait comes before m_grants or m_hidCache is touched. The candidates are a
    // local of the coroutine and survive the wait.
    QPointer<HidRegistry> self(this);
    const std::optional<QList<HidDevicePtr>> chosen = co_await chooser->choose(candidates);
    if (!self || !chosen)
        co_return std::nullopt;

    // Only what was offered can be granted, whatever the chooser hands back.
    QList<HidDevicePtr> granted;
    // With A and B offered, a pick of B, B, C yields just B once its grant is stored: the second B
    // is already in the result and C was not offered.
    for (const HidDevicePtr &device : *chosen) {
        if (candidates.contains(device) && !granted.contains(device)) {
            // A failed write drops this device alone, and the rest of the pick is still handled;
            // grant has already emitted grantNotStored.
            if (!grant(device))
                continue;
            registerDevice(device);
            granted.append(device);
        }
    }
    co_return granted;
}

QCoro::Task<QList<HidDeviceInfo>> HidRegistry::devices(bool force, QList<HidDeviceFilter> filters)
{
    QList<HidDevicePtr> found = getFilteredDevices();
    if (found.isEmpty() || force) {
        QPointer<HidRegistry> self(this);
        const auto granted = co_await requestDevice(std::move(filters));
        // A refusal gives an empty list even when force was set and granted devices had been found
        // before. An empty pick is not a refusal: it goes on, and earlier grants are listed again.
        if (!self || !granted)
            co_return {};
        // The picks are not used directly. The filters may have let through devices that are not
        // mouse configuration interfaces, which drop out here, and devices granted earlier join
        // the result.
        found = getFilteredDevices();
    }

    QList<HidDeviceInfo> entries;
    entries.reserve(found.size());
    for (const HidDevicePtr &device : found)
        entries.append(registerDevice(device));
    co_return entries;
}

QList<HidDeviceInfo> HidRegistry::allMatchingDevices()
{
    QList<HidDeviceInfo> entries;
    for (const HidDevicePtr &device : m_backend.enumerate()) {
        // Registering stores no grant: lookup finds these devices afterwards, but
        // getFilteredDevices still leaves out the ungranted ones.
        if (device && isMouseConfigInterface(*device))
            entries.append(registerDevice(device));
    }
    return entries;
}

HidDeviceInfo HidRegistry::registerDevice(const HidDevicePtr &device)
{
    Q_ASSERT(device);
    // The address lives on the device object, so every registry and every
    // later enumeration that meets this object uses the same one.
    if (device->address.isEmpty())
        device->address = QUuid::createUuid().toString(QUuid::WithoutBraces);

    HidDeviceInfo info;
    info._device = device;
    info.vendorId = device->vendorId();
    info.productId = device->productId();
    info.address = device->address;
    info.productName = normalizeProductName(device->productName());
    // Registering the same object again replaces its entry, since the address is unchanged. A new
    // object for a replugged device gets a new address and so a second entry.
    m_hidCache.insert(info.address, info);
    return info;
}

std::optional<HidDeviceInfo> HidRegistry::lookup(const QString &address) const
{
    // The entry is returned as a copy, so it stays usable when later insertions rearrange the
    // hash.
    const auto it = m_hidCache.constFind(address);
    if (it == m_hidCache.constEnd())
        return std::nullopt;
    return *it;
}

bool HidRegistry::grant(const HidDevicePtr &device)
{
    if (!device)
        return false;
    if (!m_grants.add(device->grantKey())) {
        emit grantNotStored();
        return false;
    }
    return true;
}

bool HidRegistry::isGranted(const HidDevice &device) const
{
    return m_grants.contains(device.grantKey());
}

} // namespace pelmar
