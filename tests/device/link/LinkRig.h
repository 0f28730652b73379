/*
 * Puts scripted HID devices behind a real link context, so a test can open command channels
 * without hardware. A channel starts from an address, which the context looks up in the rig's
 * registry.
 */
#pragma once

#include "ScriptedHidDevice.h"

#include "device/link/CommandChannel.h"
#include "device/link/DeviceLinkContext.h"

#include <QHash>

#include <memory>

namespace pelmar::test {

// A fresh link context over a registry of scripted devices; one device is
// registered at `address` from the start.
struct LinkRig
{
    static inline const QString address = QStringLiteral("address-1");

    std::shared_ptr<ScriptedHidDevice> device = std::make_shared<ScriptedHidDevice>();
    QHash<QString, HidDeviceInfo> registry;
    // The lookup reads the registry through this rig when it is called, so devices added later are
    // found, and the rig must stay where it was built.
    DeviceLinkContext context{[this](const QString &at) -> std::optional<HidDeviceInfo> {
        const auto it = registry.constFind(at);
        return it == registry.constEnd() ? std::nullopt : std::optional<HidDeviceInfo>(*it);
    }};

    LinkRig() { add(address, device); }

    void add(const QString &at, const std::shared_ptr<ScriptedHidDevice> &hid)
    {
        hid->address = at;
        registry.insert(at, HidDeviceInfo{hid, hid->vendorId(), hid->productId(), at, hid->productName()});
    }

    std::shared_ptr<CommandChannel> channel(const QString &at = address)
    {
        return CommandChannel::create(context, at);
    }
};

} // namespace pelmar::test
