/*
 * Describes a hidraw node from two sysfs files: the uevent gives the IDs and the name, the binary
 * report descriptor gives the collections. Reading ends without a value as soon as the IDs or the
 * descriptor are missing, so a returned device has both. The interface test afterwards uses only
 * those stored fields and reads no files.
 */
#include "device/hid/HidrawSysfsDevice.h"

#include "device/hid/HidDeviceType.h"
#include "device/hid/HidUsage.h"
#include "device/hid/ReportDescriptorParser.h"
#include "device/hid/SystemFile.h"

#include <algorithm>

namespace pelmar {

namespace {

// HID_ID=0003:0000A8A4:00005A01 (bus, vendor, product).
std::optional<std::pair<int, int>> vendorAndProduct(const QString &hidId)
{
    const QStringList parts = hidId.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    bool vendorOk = false;
    bool productOk = false;
    const uint vendor = parts[1].toUInt(&vendorOk, 16);
    const uint product = parts[2].toUInt(&productOk, 16);
    // Each field has room for 32 bits, so values above 16 bits are refused. The sample above gives
    // vendor 0xA8A4 (43172) and product 0x5A01 (23041).
    if (!vendorOk || !productOk || vendor > 0xFFFF || product > 0xFFFF)
        return std::nullopt;
    return std::pair{int(vendor), int(product)};
}

} // namespace

bool HidrawSysfsDevice::isMouseConfigInterface() const
{
    // The pelmar:: prefix is needed: inside the class the bare name finds this member, which takes
    // no arguments.
    return std::ranges::find(MouseVendorIds, vendorId) != MouseVendorIds.end()
           && pelmar::isMouseConfigInterface(vendorId, collections);
}

std::optional<HidrawSysfsDevice> HidrawSysfsDevice::read(const QString &hidrawDir)
{
    const QString deviceDir = hidrawDir + QStringLiteral("/device");
    const QHash<QString, QString> uevent = systemfile::keyValues(systemfile::read(deviceDir + QStringLiteral("/uevent")));
    const auto ids = vendorAndProduct(uevent.value(QStringLiteral("HID_ID")));
    if (!ids)
        return std::nullopt;
    // An empty descriptor is no descriptor: the kernel gives none of that size.
    const QByteArray descriptor = systemfile::read(deviceDir + QStringLiteral("/report_descriptor"));
    if (descriptor.isEmpty())
        return std::nullopt;
    HidrawSysfsDevice device;
    device.vendorId = ids->first;
    device.productId = ids->second;
    device.productName = uevent.value(QStringLiteral("HID_NAME"));
    device.collections = ReportDescriptorParser::parse(descriptor).collections;
    return device;
}

} // namespace pelmar
