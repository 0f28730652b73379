#pragma once

#include "focus/ActiveWindow.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

namespace pelmar {

// Tells which application's window has the focus, as the desktop reports it:
// every change arrives as activeWindowChanged(), nothing is polled.
class ActiveWindowSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // For the log: which desktop interface this is.
    virtual QString name() const = 0;
    // False where the desktop does not tell applications which window is in
    // front; such a source never reports a change.
    virtual bool tellsActiveWindow() const = 0;
    // Starts following the desktop; false (after logging why) when that
    // failed, and then nothing is reported.
    virtual bool start() = 0;
    // The window in front as last reported.
    ActiveWindow current() const { return m_current; }
    // The applications with windows open now, where the desktop tells; empty
    // otherwise. One entry per application (see ApplicationIdentity), with
    // its first window's class and process. The answer may need a round trip
    // to the compositor, so it comes when it comes.
    virtual QCoro::Task<QList<ActiveWindow>> openWindows();

signals:
    void activeWindowChanged(const pelmar::ActiveWindow &window);

protected:
    // Records and reports a change; a report of the same window again is dropped.
    void report(const ActiveWindow &window);
    // Adds `window` to a list of open applications unless it names no
    // application or the application of a window listed already.
    static void addApplication(QList<ActiveWindow> &applications, const ActiveWindow &window);

private:
    ActiveWindow m_current;
};

// The source for desktops that do not tell (GNOME on Wayland, most other
// Wayland compositors).
class NullActiveWindowSource : public ActiveWindowSource
{
    Q_OBJECT

public:
    using ActiveWindowSource::ActiveWindowSource;

    QString name() const override { return QStringLiteral("none: this desktop does not tell which window is in front"); }
    bool tellsActiveWindow() const override { return false; }
    bool start() override { return true; }
};

} // namespace pelmar
