#pragma once

// Opens a tab of the settings page over a simulated mouse in the real window,
// and reads the mouse's settings block back over the link, as the program
// would, without going through the page's session.

#include "home_harness.h"

#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "router/Router.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace pelmar::test {

// The settings page of `firmware`'s mouse, connected, with the tab `tabKey`
// ("mousedpi", "mouseconfig") shown.
inline bool openSettingsTab(ScreenHarness &ui, sim::MouseFirmware *firmware, const QString &tabKey)
{
    const QString name = ui.registry.registerDevice(ui.backend.device(firmware)).productName.value_or(QString());
    ui.router->navigate(Router::detailAddress(name));
    if (!QTest::qWaitFor([&] {
            QQuickItem *header = ui.find(QStringLiteral("settingsHeader"));
            return header && header->isVisible();
        }))
        return false;
    QQuickItem *tab = ui.find(QStringLiteral("tab_") + tabKey);
    if (!tab)
        return false;
    ui.click(tab);
    return QTest::qWaitFor([&] {
        QQuickItem *screen = ui.find(QStringLiteral("screen_") + tabKey);
        return screen && screen->isVisible();
    });
}

// The settings block as the mouse now holds it, read over a protocol object
// of its own once the mouse has taken `frames` frames in all.
inline std::optional<MouseConfig> readBackSettings(ScreenHarness &ui, sim::MouseFirmware *firmware, qint64 frames)
{
    if (!QTest::qWaitFor([&] { return firmware->framesReceived() >= frames; }))
        return std::nullopt;
    const QString address = ui.registry.registerDevice(ui.backend.device(firmware)).address;
    ConnectedMouse reader(CommandChannel::create(ui.link, address));
    return QCoro::waitFor(reader.getMouseConfigInfo());
}

// Presses and releases `key` on the window's focused item.
inline void pressKey(ScreenHarness &ui, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(ui.window, key, modifiers);
}

} // namespace pelmar::test
