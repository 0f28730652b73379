#pragma once

#include "device/hid/HidBackend.h"

#include <QByteArrayView>
#include <QList>

namespace pelmar {

// What the program needs from a HID report descriptor.
struct ReportDescriptorSummary
{
    // Usage page and usage of each top-level (application) collection, in order.
    QList<HidCollection> collections;
    // Whether reports carry a report ID byte in front of their data.
    bool usesReportIds = false;
    // False when the descriptor ended in the middle of an item; what was parsed
    // before that point is still reported.
    bool complete = true;
};

// Walks the items of a report descriptor (short and long items, global usage
// page with push/pop, 32-bit extended usages) and keeps the top-level
// collections.
class ReportDescriptorParser
{
public:
    static ReportDescriptorSummary parse(QByteArrayView descriptor);
};

} // namespace pelmar
