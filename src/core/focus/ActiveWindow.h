#pragma once

#include <QMetaType>
#include <QString>

namespace pelmar {

// The window in front, as far as the desktop tells: the process that owns it,
// that process's executable file name and the window's class. Any of them may
// be unknown (0 or empty).
struct ActiveWindow
{
    qint64 pid = 0;
    QString executable;
    QString windowClass;

    // Whether the desktop told anything about a window at all.
    bool isKnown() const { return pid > 0 || !executable.isEmpty() || !windowClass.isEmpty(); }

    friend bool operator==(const ActiveWindow &, const ActiveWindow &) = default;
};

} // namespace pelmar

Q_DECLARE_METATYPE(pelmar::ActiveWindow)
