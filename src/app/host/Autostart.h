#pragma once

#include <QByteArray>
#include <QString>

namespace pelmar {

// Starting Pelmar, with its window hidden, when the user logs in: an XDG
// autostart entry on Linux desktops, the per-user Run key on Windows.
class Autostart
{
public:
    // The program as the package installs it; an autostart entry names it by
    // its bare name so that it keeps working across upgrades.
    static inline const QString installedProgram = QStringLiteral("/usr/bin/pelmar");
    static inline const QString hiddenOption = QStringLiteral("--hidden");

    // Where the entry lives: <XDG config home>/autostart/io.pelmar.Pelmar.desktop
    // (on Windows, the name of the Run value).
    static QString entryPath();

    // The command that starts `programPath` hidden: "pelmar --hidden" for the
    // installed program, otherwise the absolute path (so that a build from a
    // clone starts too), quoted where the path needs it.
    static QString execLine(const QString &programPath);
    // The whole desktop entry for that command.
    static QByteArray desktopEntry(const QString &execLine);

    // Whether the entry exists.
    static bool isEnabled();
    // Writes the entry for the running program, or removes it. False, with
    // *error set, when that failed.
    static bool setEnabled(bool enabled, QString *error);
};

} // namespace pelmar
