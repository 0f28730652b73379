#pragma once

#include "focus/ActiveWindowSource.h"

#include <QString>

#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace pelmar {

// The window in front on an X11 desktop: the root window's
// _NET_ACTIVE_WINDOW, and that window's _NET_WM_PID and WM_CLASS. Its own X
// connection (not Qt's, which a Wayland session does not have) tells it of
// every change of the root window's properties, and of the window in
// front's; nothing is polled.
class X11ActiveWindowSource : public ActiveWindowSource
{
    Q_OBJECT

public:
    // `display`: the X display to open; empty for $DISPLAY.
    explicit X11ActiveWindowSource(QString display = {}, QString procRoot = QStringLiteral("/proc"),
                                   QObject *parent = nullptr);
    ~X11ActiveWindowSource() override;

    QString name() const override { return QStringLiteral("X11 (_NET_ACTIVE_WINDOW)"); }
    bool tellsActiveWindow() const override { return true; }
    bool start() override;
    // From the root window's _NET_CLIENT_LIST.
    QCoro::Task<QList<ActiveWindow>> openWindows() override;

private:
    void readEvents();
    void readActiveWindow();
    // Follows the property changes of `window` (0: none) instead of the
    // window followed so far.
    void watch(quint32 window);
    QList<ActiveWindow> listOpenWindows();
    ActiveWindow describe(quint32 window) const;
    void stop();

    QString m_display;
    QString m_procRoot;
    xcb_connection_t *m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint32 m_root = 0;
    quint32 m_watched = 0; // the window in front whose properties are followed
    quint32 m_activeWindowAtom = 0;
    quint32 m_pidAtom = 0;
    quint32 m_clientListAtom = 0;
};

} // namespace pelmar
