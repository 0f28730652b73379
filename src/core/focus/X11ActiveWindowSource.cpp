#include "focus/X11ActiveWindowSource.h"

#include "focus/FocusLogging.h"
#include "focus/ProcessIdentity.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <utility>

namespace pelmar {

namespace {

// Frees what xcb hands out with malloc.
template<typename T>
struct XcbFree
{
    void operator()(T *p) const { std::free(p); }
};
template<typename T>
using XcbPtr = std::unique_ptr<T, XcbFree<T>>;

quint32 internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

XcbPtr<xcb_get_property_reply_t> readProperty(xcb_connection_t *connection, quint32 window, quint32 atom, quint32 type,
                                          quint32 longs)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, atom, type, 0, longs);
    return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(connection, cookie, nullptr));
}

// A 32-bit property's first value, 0 when the window has none.
quint32 firstCardinal(xcb_connection_t *connection, quint32 window, quint32 atom, quint32 type)
{
    const auto reply = readProperty(connection, window, atom, type, 1);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

// WM_CLASS holds "instance\0class\0"; the class names the application, the
// instance where a window gives no class.
struct WmClass
{
    QString instance;
    QString windowClass;
};

WmClass wmClass(xcb_connection_t *connection, quint32 window)
{
    const auto reply = readProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
    if (!reply || reply->format != 8)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    const QList<QByteArray> parts = value.split('\0');
    const QString instance = QString::fromLocal8Bit(parts.value(0));
    const QString windowClass = QString::fromLocal8Bit(parts.value(1));
    return {instance, windowClass.isEmpty() ? instance : windowClass};
}

void selectEvents(xcb_connection_t *connection, quint32 window, quint32 mask)
{
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

X11ActiveWindowSource::X11ActiveWindowSource(QString display, QString procRoot, QObject *parent)
    : ActiveWindowSource(parent)
    , m_display(std::move(display))
    , m_procRoot(std::move(procRoot))
{
}

X11ActiveWindowSource::~X11ActiveWindowSource()
{
    stop();
}

bool X11ActiveWindowSource::start()
{
    if (m_connection)
        return true;
    const QByteArray display = m_display.toLocal8Bit();
    int screenNumber = 0;
    m_connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcFocus) << "cannot open the X display" << (display.isEmpty() ? qgetenv("DISPLAY") : display);
        stop();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        qCWarning(lcFocus) << "the X display has no screen" << screenNumber;
        stop();
        return false;
    }
    m_root = screens.data->root;
    m_activeWindowAtom = internAtom(m_connection, "_NET_ACTIVE_WINDOW");
    m_pidAtom = internAtom(m_connection, "_NET_WM_PID");
    m_clientListAtom = internAtom(m_connection, "_NET_CLIENT_LIST");

    // The root window's property changes: one event per change of the window
    // in front (and of the other root properties). The window in front's own
    // are asked for while it is in front (see watch).
    selectEvents(m_connection, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(m_connection);

    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11ActiveWindowSource::readEvents);
    readActiveWindow();
    // Replies read above may have queued events.
    readEvents();
    return true;
}

void X11ActiveWindowSource::readEvents()
{
    if (!m_connection)
        return;
    // Reading the window's properties may queue further events without the
    // socket becoming readable again: look until none is left.
    for (;;) {
        bool activeChanged = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const XcbPtr<xcb_generic_event_t> owned(event);
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->window == m_root && notify->atom == m_activeWindowAtom)
                activeChanged = true;
            // The window in front telling who it is only now.
            if (notify->window == m_watched && m_watched != 0
                && (notify->atom == m_pidAtom || notify->atom == XCB_ATOM_WM_CLASS))
                activeChanged = true;
        }
        if (xcb_connection_has_error(m_connection)) {
            qCWarning(lcFocus) << "the X connection broke; automatic profile switching stops";
            stop();
            return;
        }
        // Several changes read at once need one look at the result.
        if (!activeChanged)
            return;
        readActiveWindow();
    }
}

void X11ActiveWindowSource::readActiveWindow()
{
    const quint32 window = firstCardinal(m_connection, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW);
    watch(window);
    if (window == 0) {
        report({});
        return;
    }
    report(describe(window));
}

void X11ActiveWindowSource::watch(quint32 window)
{
    // The root window's events are asked for once and for all.
    if (window == m_root)
        window = 0;
    if (window == m_watched)
        return;
    // Some toolkits and games set _NET_WM_PID or WM_CLASS only after the
    // window is mapped, or change them; the window in front is described
    // again when they come. Asked for before its properties are read, so
    // that none set in between goes unseen. (A window that is gone by now
    // answers with an error event, which is passed over.)
    if (m_watched != 0)
        selectEvents(m_connection, m_watched, XCB_EVENT_MASK_NO_EVENT);
    m_watched = window;
    if (m_watched != 0)
        selectEvents(m_connection, m_watched, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(m_connection);
}

ActiveWindow X11ActiveWindowSource::describe(quint32 window) const
{
    ActiveWindow described;
    described.pid = m_pidAtom ? firstCardinal(m_connection, window, m_pidAtom, XCB_ATOM_CARDINAL) : 0;
    described.executable = executableName(described.pid, m_procRoot);
    const WmClass names = wmClass(m_connection, window);
    described.windowClass = names.windowClass;
    described.windowInstance = names.instance;
    return described;
}

QCoro::Task<QList<ActiveWindow>> X11ActiveWindowSource::openWindows()
{
    // The X server answers at once: no need to wait on the event loop.
    co_return listOpenWindows();
}

QList<ActiveWindow> X11ActiveWindowSource::listOpenWindows()
{
    QList<ActiveWindow> applications;
    if (!m_connection || !m_clientListAtom)
        return applications;
    constexpr quint32 maxWindows = 1024;
    const auto reply = readProperty(m_connection, m_root, m_clientListAtom, XCB_ATOM_WINDOW, maxWindows);
    if (!reply || reply->format != 32)
        return applications;
    const auto *windows = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        addApplication(applications, describe(windows[i]));
    // The replies may have queued events the socket will not announce again.
    QTimer::singleShot(0, this, &X11ActiveWindowSource::readEvents);
    return applications;
}

void X11ActiveWindowSource::stop()
{
    m_notifier.reset();
    if (m_connection) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
    }
    m_watched = 0;
}

} // namespace pelmar
