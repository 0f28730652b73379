#pragma once

// Opens a tab of the settings page over a simulated mouse in the real window,
// and reads the mouse's settings block back over the link, as the program
// would, without going through the page's session.

#include "home_harness.h"
#include "window_queries.h"

#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "router/Router.h"
#include "session/DeviceSession.h"
#include "settings/SettingsPageModel.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace pelmar::test {

// The settings page's tab keys, in their order.
inline QStringList tabKeys()
{
    return {QStringLiteral("mousekey"), QStringLiteral("mousedpi"), QStringLiteral("mouseconfig"),
            QStringLiteral("mousesetting")};
}

// The settings page of `firmware`'s mouse, connected, with the tab `tabKey`
// ("mousedpi", "mouseconfig") shown.
inline bool openSettingsTab(ScreenHarness &ui, sim::MouseFirmware *firmware, const QString &tabKey)
{
    const QString name = ui.registry.registerDevice(ui.backend.device(firmware)).productName.value_or(QString());
    ui.router->navigate(Router::detailAddress(name));
    if (!QTest::qWaitFor([&] {
            QQuickItem *header = ui.find(QStringLiteral("settingsHeader"));
            return header && header->isVisible();
        }, 15000)) {
        qWarning("the settings page did not show its frame");
        return false;
    }
    // The frame shows as soon as the mouse is found; the connection goes on
    // reading the mouse behind it, and the settings block is its last read.
    // A write made before that would find no block to change.
    if (!QTest::qWaitFor([&] { return pageSession(ui) && pageSession(ui)->mouseConfigInfo().has_value(); }, 15000)) {
        qWarning("the settings page did not finish connecting");
        return false;
    }
    QQuickItem *tabs = ui.find(QStringLiteral("settingsTabs"));
    const int index = tabs ? tabKeys().indexOf(tabKey) : -1;
    if (index < 0) {
        qWarning("no tab %s", qPrintable(tabKey));
        return false;
    }
    // As a click on the tab does.
    QMetaObject::invokeMethod(tabs, "selectTab", Q_ARG(QVariant, index));
    if (!QTest::qWaitFor([&] {
            QQuickItem *screen = ui.find(QStringLiteral("screen_") + tabKey);
            return screen && screen->isVisible();
        }, 15000)) {
        qWarning("the tab %s did not show its screen", qPrintable(tabKey));
        return false;
    }
    return true;
}

// The settings block as the mouse now holds it, read over a protocol object
// of its own once the mouse has taken `frames` frames in all.
inline std::optional<MouseConfig> readBackSettings(ScreenHarness &ui, sim::MouseFirmware *firmware, qint64 frames)
{
    if (!QTest::qWaitFor([&] { return firmware->framesReceived() >= frames; }, 15000))
        return std::nullopt;
    const QString address = ui.registry.registerDevice(ui.backend.device(firmware)).address;
    ConnectedMouse reader(CommandChannel::create(ui.link, address));
    // A report the mouse sends of its own accord (a new DPI level after a
    // write) can take the place of the reply; the next read then answers.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::optional<MouseConfig> block = QCoro::waitFor(reader.getMouseConfigInfo());
        if (block && block->dpi_index)
            return block;
    }
    return std::nullopt;
}

// Presses and releases `key` on the window's focused item.
inline void pressKey(ScreenHarness &ui, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(ui.window, key, modifiers);
}

} // namespace pelmar::test
