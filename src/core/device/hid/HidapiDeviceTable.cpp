/*
 * Matches each listing against the devices already known, so an interface that stays plugged in
 * keeps its object. update moves the survivors from m_entries into a new table, and what is left
 * behind counts as gone. Devices dropped by update or remove are retired, because others may still
 * hold pointers to them.
 */
#include "device/hid/HidapiDeviceTable.h"

namespace pelmar {

HidapiDeviceTable::Update HidapiDeviceTable::update(const QList<HidapiDevice::Description> &listed,
                                                    const Describe &describe)
{
    Update result;
    QHash<QString, Entry> next;
    for (const HidapiDevice::Description &description : listed) {
        // The first occurrence has already taken the entry out of m_entries, so handling a
        // repeated path would create a second device for one interface.
        if (next.contains(description.path))
            continue;
        Entry entry = m_entries.take(description.path);
        // If a path had identity A and is now listed with B, the old device goes to gone and the
        // entry is reset. The new device thus starts with announced false, and its arrival can be
        // reported.
        if (entry.device && entry.device->description().identity != description.identity) {
            result.gone.append(entry.device); // replugged between two listings
            entry = {};
        }
        if (!entry.device) {
            HidapiDevice::Description described = description;
            if (describe)
                describe(described);
            entry.device = std::make_shared<HidapiDevice>(std::move(described));
        }
        result.present.append(entry.device);
        next.insert(description.path, entry);
    }
    for (const Entry &entry : std::as_const(m_entries))
        result.gone.append(entry.device);
    m_entries = std::move(next);

    for (const DevicePtr &device : std::as_const(result.gone))
        device->retire();
    return result;
}

HidapiDeviceTable::DevicePtr HidapiDeviceTable::find(const QString &path) const
{
    return m_entries.value(path).device;
}

HidapiDeviceTable::DevicePtr HidapiDeviceTable::remove(const QString &path)
{
    const DevicePtr device = m_entries.take(path).device;
    if (device)
        device->retire();
    return device;
}

bool HidapiDeviceTable::markAnnounced(const QString &path)
{
    const auto it = m_entries.find(path);
    // An unknown path also gives false, so after true, find(path) returns a device.
    if (it == m_entries.end() || it->announced)
        return false;
    it->announced = true;
    return true;
}

void HidapiDeviceTable::retireAll()
{
    // The entries stay in the table, so find still returns these devices, now closed.
    for (const Entry &entry : std::as_const(m_entries))
        entry.device->retire();
}

} // namespace pelmar
