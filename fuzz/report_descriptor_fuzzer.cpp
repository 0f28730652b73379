// The HID report descriptor walker that classifies device interfaces.
#include "FuzzSupport.h"

#include "device/hid/ReportDescriptorParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray descriptor = pelmar::fuzz::bytesOf(data, size);
    const pelmar::ReportDescriptorSummary summary = pelmar::ReportDescriptorParser::parse(descriptor);
    // Every top-level collection costs at least its one-byte item.
    FUZZ_CHECK(summary.collections.size() <= descriptor.size());
    for (const pelmar::HidCollection &collection : summary.collections) {
        FUZZ_CHECK(collection.usagePage >= 0 && collection.usagePage <= 0xFFFF);
        FUZZ_CHECK(collection.usage >= 0);
    }
    // What a cut-off descriptor yields is a prefix of what the whole one yields.
    if (!descriptor.isEmpty()) {
        const auto cut = pelmar::ReportDescriptorParser::parse(QByteArrayView(descriptor).first(descriptor.size() - 1));
        FUZZ_CHECK(cut.collections.size() <= summary.collections.size());
        FUZZ_CHECK(summary.collections.mid(0, cut.collections.size()) == cut.collections);
    }
    return 0;
}
