/*
 * Sorts a HID interface into a type by trying a table of rules in order, each with a test on
 * standard usages and one on the vendor ID. getDeviceType() fetches the collections and passes
 * them to deviceTypeOf(), which isMouseConfigInterface() also builds on. The last two need no
 * HidDevice, so an interface can be judged from its vendor ID and collections alone.
 */
#include "device/hid/HidDeviceType.h"

#include "common/Logging.h"
#include "device/hid/HidBackend.h"
#include "device/hid/HidUsage.h"

#include <algorithm>
#include <optional>
#include <span>

namespace pelmar {

namespace {

struct TypeRule
{
    const char *type;
    int genericDesktopUsage;
    // A whole usage page that also stands for this type (Button for a mouse,
    // Keyboard for a keyboard).
    std::optional<int> ownUsagePage;
    // Vendors whose vendor-defined collections count as this type.
    std::span<const int> vendorIds;
};

// Tried in this order; the first match wins, so a vendor listed for both mouse
// and keyboard is a mouse.
const TypeRule typeRules[] = {
    {HidDeviceType::Mouse, GenericDesktopUsage::Mouse, HidUsagePage::Button, MouseVendorIds},
    {HidDeviceType::Keyboard, GenericDesktopUsage::Keyboard, HidUsagePage::Keyboard, KeyboardVendorIds},
    {HidDeviceType::Gamepad, GenericDesktopUsage::Gamepad, std::nullopt, {}},
    {HidDeviceType::Joystick, GenericDesktopUsage::Joystick, std::nullopt, {}},
};

bool passesStandardTest(const TypeRule &rule, const QList<HidCollection> &collections)
{
    return std::ranges::any_of(collections, [&](const HidCollection &c) {
        // On this page the usage alone decides; on a rule's own page, any usage counts.
        if (c.usagePage == HidUsagePage::GenericDesktop)
            return c.usage == rule.genericDesktopUsage;
        // An absent ownUsagePage equals no page, so gamepads and joysticks pass by their desktop
        // usage only.
        return rule.ownUsagePage == c.usagePage;
    });
}

bool passesVendorTest(const TypeRule &rule, const QList<HidCollection> &collections, int vendorId)
{
    const bool hasVendorCollection = std::ranges::any_of(collections, [](const HidCollection &c) {
        return c.usagePage >= HidUsagePage::VendorRangeStart;
    });
    // Rules without vendors have an empty span, so find() returns its end and they fail here.
    return hasVendorCollection && std::ranges::find(rule.vendorIds, vendorId) != rule.vendorIds.end();
}

} // namespace

QString getDeviceType(const HidDevice &device)
{
    const std::optional<QList<HidCollection>> collections = device.collections();
    if (!collections) {
        qCInfo(lcHid).noquote() << QStringLiteral("设备 ") + device.productName().value_or(QStringLiteral("undefined"))
                + QStringLiteral(" 没有 collections 属性");
        return QString::fromLatin1(HidDeviceType::Unknown);
    }
    return deviceTypeOf(device.vendorId(), *collections);
}

QString deviceTypeOf(int vendorId, const QList<HidCollection> &collections)
{
    for (const TypeRule &rule : typeRules) {
        // Both tests of a rule run before the next rule, so a listed mouse vendor's interface with
        // keyboard and vendor-defined collections is a mouse.
        if (passesStandardTest(rule, collections) || passesVendorTest(rule, collections, vendorId))
            return QString::fromLatin1(rule.type);
    }
    return QString::fromLatin1(HidDeviceType::Unknown);
}

bool isMouseConfigInterface(int vendorId, const QList<HidCollection> &collections)
{
    return deviceTypeOf(vendorId, collections) == QLatin1String(HidDeviceType::Mouse)
           && collections.contains(MouseConfigCollection);
}

} // namespace pelmar
