#pragma once

#include "session/ApplicationIdentity.h"

#include <QMetaType>
#include <QString>

namespace pelmar {

// The window in front, as far as the desktop tells: the process that owns it,
// that process's executable file name and the window's class (on X11 both
// parts of WM_CLASS). Any of them may be unknown (0 or empty).
struct ActiveWindow
{
    qint64 pid = 0;
    QString executable;
    QString windowClass;    // WM_CLASS's class (else its instance), or the Wayland app id
    QString windowInstance = {}; // WM_CLASS's instance; empty where the desktop gives none

    // Whether the desktop told anything about a window at all.
    bool isKnown() const { return pid > 0 || identity().isKnown(); }
    // The application the window belongs to.
    ApplicationIdentity identity() const { return {executable, windowClass, windowInstance}; }

    friend bool operator==(const ActiveWindow &, const ActiveWindow &) = default;
};

} // namespace pelmar

Q_DECLARE_METATYPE(pelmar::ActiveWindow)
