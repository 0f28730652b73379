#pragma once

#include <QString>

namespace pelmar {

// What tells one application from another, for a window and for a link alike.
//
// An application is its executable. The class of its windows names it only
// where the desktop gives no process (a window without _NET_WM_PID, a process
// whose /proc entry cannot be read): two programs whose windows share a class
// stay apart, the windows of one program are one application whatever their
// classes, and a window whose process is unknown belongs to no executable's
// link, nor a window of a known executable to a link by class.
struct ApplicationIdentity
{
    QString executable;     // the file name; empty: unknown
    QString windowClass;    // WM_CLASS's class (else its instance), or the Wayland app id
    QString windowInstance; // WM_CLASS's instance, where the window has one

    // Whether anything names an application.
    bool isKnown() const { return !executable.isEmpty() || !windowClass.isEmpty() || !windowInstance.isEmpty(); }
    // Whether `other` is the same application: both know their executable
    // and it is the same (case counts, as in file names), or neither knows it
    // and the class of one is the class or the instance of the other (case
    // does not count, as desktops compare classes).
    bool sameApplication(const ApplicationIdentity &other) const;
};

} // namespace pelmar
