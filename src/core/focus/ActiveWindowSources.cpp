/*
 * Selects the way to follow the active window in three steps: current() collects facts from the
 * environment, chooseActiveWindowSource() decides from those facts alone, and
 * makeActiveWindowSource() builds the matching object.
 */
#include "focus/ActiveWindowSources.h"

#include "focus/KWinActiveWindowSource.h"
#include "focus/X11ActiveWindowSource.h"

namespace pelmar {

DesktopSession DesktopSession::current()
{
    DesktopSession session;
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    session.waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    session.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    // Broader than the test in chooseActiveWindowSource(): WAYLAND_DISPLAY counts here even if the
    // type is "x11". That costs only a bus query, as the choice ignores kwinOnBus for X11.
    const bool wayland = session.sessionType == QLatin1String("wayland") || session.waylandDisplay;
    if (wayland)
        session.kwinOnBus = KWinActiveWindowSource::isAvailable(QDBusConnection::sessionBus());
    return session;
}

ActiveWindowSourceKind chooseActiveWindowSource(const DesktopSession &session)
{
    // A type of "wayland" or "x11" settles it; for another one, such as "tty" or an empty string,
    // WAYLAND_DISPLAY decides.
    const bool wayland = session.sessionType == QLatin1String("wayland")
                         || (session.waylandDisplay && session.sessionType != QLatin1String("x11"));
    if (wayland) {
        // The variable may be a colon-separated list, so one whole element has to match.
        const bool kde = session.currentDesktop.split(QLatin1Char(':')).contains(QLatin1String("KDE"), Qt::CaseInsensitive);
        return kde && session.kwinOnBus ? ActiveWindowSourceKind::KWin : ActiveWindowSourceKind::None;
    }
    return session.x11Display ? ActiveWindowSourceKind::X11 : ActiveWindowSourceKind::None;
}

std::unique_ptr<ActiveWindowSource> makeActiveWindowSource(ActiveWindowSourceKind kind, QObject *parent)
{
    switch (kind) {
    case ActiveWindowSourceKind::X11:
        return std::make_unique<X11ActiveWindowSource>(QString(), QStringLiteral("/proc"), parent);
    case ActiveWindowSourceKind::KWin:
        return std::make_unique<KWinActiveWindowSource>(QDBusConnection::sessionBus(), QStringLiteral("/proc"), parent);
    case ActiveWindowSourceKind::None:
        break;
    }
    // None leaves the switch and ends here, so the caller gets an object in this case too.
    return std::make_unique<NullActiveWindowSource>(parent);
}

} // namespace pelmar
