#pragma once

#include <QList>

#include <optional>

namespace pelmar {

class HidDevice;

// One device-chooser filter: a device matches when one of its top-level
// collections has the given usage page and usage (an absent member matches
// anything).
struct HidDeviceFilter
{
    std::optional<int> usagePage;
    std::optional<int> usage;

    bool matches(const HidDevice &device) const;
    // True when any filter matches; an empty filter list matches every device.
    static bool anyMatches(const QList<HidDeviceFilter> &filters, const HidDevice &device);

    friend bool operator==(const HidDeviceFilter &, const HidDeviceFilter &) = default;
};

} // namespace pelmar
