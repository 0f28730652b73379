#pragma once

// A mouse whose hidraw node the user cannot open, for the home screen's
// access diagnostic: a fake system tree handed to the screens as their check.

#include "FakeSystemTree.h"
#include "home_harness.h"

#include "device/hid/HidAccessCheck.h"

namespace pelmar::test {

class DeniedMouseFixture
{
public:
    DeniedMouseFixture()
    {
        qunsetenv("XDG_SESSION_ID");
        tree.setStrangerIdentity();
        node = tree.addNode(2, 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"), 0600);
    }

    ~DeniedMouseFixture() { DeviceAccess::setAccessCheck({}); }

    // Before the window loads.
    void install(ScreenHarness &) const
    {
        DeviceAccess::setAccessCheck([root = tree.root()] { return HidAccessCheck(root).run(); });
    }

    void installRule() const
    {
        tree.write(QStringLiteral("/usr/lib/udev/rules.d/70-pelmar.rules"), "rule\n");
        tree.installHelper();
    }
    void grantAccess() const { tree.chmod(node, 0666); }

    FakeSystemTree tree;
    QString node;
};

} // namespace pelmar::test
