#pragma once

#include "focus/ActiveWindowSource.h"

#include <QString>

#include <memory>

namespace pelmar {

// Which way the desktop can tell Pelmar the window in front.
enum class ActiveWindowSourceKind {
    X11,  // an X11 session
    KWin, // KDE Plasma on Wayland: a KWin script
    None, // other Wayland desktops do not tell
};

struct DesktopSession
{
    QString sessionType;    // $XDG_SESSION_TYPE
    QString currentDesktop; // $XDG_CURRENT_DESKTOP
    bool waylandDisplay = false;
    bool x11Display = false;
    bool kwinOnBus = false; // KWin's scripting service is on the session bus

    // This process's environment; asks the session bus only on Wayland.
    static DesktopSession current();
};

// On Wayland only the compositor knows: the X server there (XWayland) sees
// its own clients alone, so its _NET_ACTIVE_WINDOW would mislead.
ActiveWindowSourceKind chooseActiveWindowSource(const DesktopSession &session);

std::unique_ptr<ActiveWindowSource> makeActiveWindowSource(ActiveWindowSourceKind kind, QObject *parent = nullptr);

} // namespace pelmar
