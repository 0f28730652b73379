/*
 * Tests a device's top-level collections against usage filters; a device without collection
 * information passes only an empty filter list.
 */
#include "device/hid/HidDeviceFilter.h"

#include "device/hid/HidBackend.h"

#include <algorithm>

namespace pelmar {

bool HidDeviceFilter::matches(const HidDevice &device) const
{
    const auto collections = device.collections();
    if (!collections)
        return false;
    // One collection must satisfy both members. A filter with neither set still needs at least one
    // collection.
    return std::ranges::any_of(*collections, [this](const HidCollection &c) {
        return (!usagePage || *usagePage == c.usagePage) && (!usage || *usage == c.usage);
    });
}

bool HidDeviceFilter::anyMatches(const QList<HidDeviceFilter> &filters, const HidDevice &device)
{
    return filters.isEmpty()
        || std::ranges::any_of(filters, [&device](const HidDeviceFilter &f) { return f.matches(device); });
}

} // namespace pelmar
