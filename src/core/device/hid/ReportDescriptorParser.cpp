#include "device/hid/ReportDescriptorParser.h"

#include <optional>
#include <vector>

namespace pelmar {

namespace {

// Item types and tags from the HID item format.
namespace ItemType {
constexpr int Main = 0;
constexpr int Global = 1;
constexpr int Local = 2;
} // namespace ItemType

namespace MainTag {
constexpr int Collection = 0xA;
constexpr int EndCollection = 0xC;
} // namespace MainTag

namespace GlobalTag {
constexpr int UsagePage = 0x0;
constexpr int ReportId = 0x8;
constexpr int Push = 0xA;
constexpr int Pop = 0xB;
} // namespace GlobalTag

namespace LocalTag {
constexpr int Usage = 0x0;
} // namespace LocalTag

constexpr quint8 LongItemPrefix = 0xFE;
// A short item's size field: 0, 1, 2 or (for the value 3) 4 data bytes.
constexpr int shortItemDataSize[] = {0, 1, 2, 4};

struct Usage
{
    std::optional<int> page; // only for 32-bit extended usages
    int id = 0;
};

} // namespace

ReportDescriptorSummary ReportDescriptorParser::parse(QByteArrayView descriptor)
{
    ReportDescriptorSummary summary;
    int usagePage = 0;
    std::vector<int> usagePageStack;
    std::vector<Usage> usages; // local state, cleared after every main item
    int depth = 0;

    qsizetype pos = 0;
    while (pos < descriptor.size()) {
        const auto prefix = static_cast<quint8>(descriptor[pos]);
        if (prefix == LongItemPrefix) {
            // Long items carry no standard meaning: skip size byte, tag byte and data.
            if (pos + 3 > descriptor.size()) {
                summary.complete = false;
                break;
            }
            const int dataSize = static_cast<quint8>(descriptor[pos + 1]);
            if (pos + 3 + dataSize > descriptor.size()) {
                summary.complete = false;
                break;
            }
            pos += 3 + dataSize;
            continue;
        }

        const int dataSize = shortItemDataSize[prefix & 0x3];
        const int type = (prefix >> 2) & 0x3;
        const int tag = (prefix >> 4) & 0xF;
        if (pos + 1 + dataSize > descriptor.size()) {
            summary.complete = false;
            break;
        }
        quint32 data = 0;
        for (int i = 0; i < dataSize; ++i)
            data |= quint32(static_cast<quint8>(descriptor[pos + 1 + i])) << (8 * i);
        pos += 1 + dataSize;

        switch (type) {
        case ItemType::Main:
            if (tag == MainTag::Collection) {
                if (depth == 0) {
                    // The collection's usage is the first one declared for it; a
                    // short usage takes the usage page in force at this point.
                    HidCollection collection{usagePage, 0};
                    if (!usages.empty()) {
                        collection.usagePage = usages.front().page.value_or(usagePage);
                        collection.usage = usages.front().id;
                    }
                    summary.collections.append(collection);
                }
                ++depth;
            } else if (tag == MainTag::EndCollection && depth > 0) {
                --depth;
            }
            usages.clear();
            break;
        case ItemType::Global:
            if (tag == GlobalTag::UsagePage) {
                usagePage = int(data & 0xFFFF);
            } else if (tag == GlobalTag::ReportId) {
                summary.usesReportIds = true;
            } else if (tag == GlobalTag::Push) {
                usagePageStack.push_back(usagePage);
            } else if (tag == GlobalTag::Pop && !usagePageStack.empty()) {
                usagePage = usagePageStack.back();
                usagePageStack.pop_back();
            }
            break;
        case ItemType::Local:
            if (tag == LocalTag::Usage) {
                if (dataSize == 4)
                    usages.push_back({int(data >> 16), int(data & 0xFFFF)});
                else
                    usages.push_back({std::nullopt, int(data)});
            }
            break;
        default: // reserved item type
            break;
        }
    }
    return summary;
}

} // namespace pelmar
