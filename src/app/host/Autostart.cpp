/*
 * Builds, writes, finds and removes the entry that starts the program at login. On Windows that is
 * a value under the Run key; elsewhere it is a desktop file, whose text comes from execLine(),
 * which quotes the program path, and then desktopEntry(). No state is kept here: isEnabled() looks
 * at the system on each call, and setEnabled() reports failure through its return value and
 * *error.
 */
#include "host/Autostart.h"

#include "common/AppInfo.h"
#include "common/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace pelmar {

namespace {

#ifdef Q_OS_WIN
const QString runKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
#endif

// An Exec argument that the desktop's launcher takes as one word, unchanged.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes =
        std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); });
    QString word = argument;
    if (needsQuotes) {
        QString quoted;
        for (QChar c : argument) {
            // Inside double quotes these four characters still have a meaning, so each gets a
            // backslash.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted.append(u'\\');
            quoted.append(c);
        }
        word = u'"' + quoted + u'"';
    }
    // "%" starts a field code; a backslash is itself escaped in a string value.
    word.replace(u'%', QStringLiteral("%%"));
    // Has to come after the quoting, so that the backslashes added there are doubled too: /opt/a$b
    // becomes "/opt/a\$b" and then "/opt/a\\$b". A backslash in the path itself ends up as four.
    word.replace(u'\\', QStringLiteral("\\\\"));
    return word;
}

QString runningProgram()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace

QString Autostart::entryPath()
{
#ifdef Q_OS_WIN
    return runKey + u'\\' + QLatin1String(AppInfo::productName);
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/") + QLatin1String(AppInfo::identifier) + QStringLiteral(".desktop");
#endif
}

QString Autostart::execLine(const QString &programPath)
{
    // Links resolved where the files exist, else the path cleaned of "..".
    const auto resolved = [](const QString &path) {
        // canonicalFilePath() is empty for a file that does not exist, which is when the cleaned
        // absolute path steps in.
        const QFileInfo file(path);
        const QString canonical = file.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
    };
    // Both sides are resolved, so starting the installed program through a link still gives the
    // bare name.
    const bool installed = resolved(programPath) == resolved(installedProgram);
    const QString program = installed ? QFileInfo(installedProgram).fileName()
                                      : execArgument(QFileInfo(programPath).absoluteFilePath());
    return program + u' ' + hiddenOption;
}

QByteArray Autostart::desktopEntry(const QString &execLine)
{
    // One arg() call with all three values fills the markers in a single pass. With chained calls,
    // a "%1" inside the program path would itself be taken for a marker.
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=%1\n"
                                   "Comment=Configure your wireless gaming mouse\n"
                                   "Comment[zh_CN]=配置您的无线游戏鼠标\n"
                                   "Exec=%2\n"
                                   "Icon=%3\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n")
                        .arg(QLatin1String(AppInfo::productName), execLine, QLatin1String(AppInfo::identifier));
    return entry.toUtf8();
}

// Only the presence of the entry counts; its content is not read, so an entry that names another
// program also reads as enabled.
bool Autostart::isEnabled()
{
#ifdef Q_OS_WIN
    return QSettings(runKey, QSettings::NativeFormat).contains(QLatin1String(AppInfo::productName));
#else
    return QFileInfo::exists(entryPath());
#endif
}

// `error` must not be null: it is written without a check on failure, and left alone on success.
bool Autostart::setEnabled(bool enabled, QString *error)
{
#ifdef Q_OS_WIN
    QSettings run(runKey, QSettings::NativeFormat);
    const QString name = QLatin1String(AppInfo::productName);
    // The value is a command line, so the path is quoted to keep one with spaces together.
    if (enabled)
        run.setValue(name, u'"' + QDir::toNativeSeparators(runningProgram()) + QStringLiteral("\" ") + hiddenOption);
    else
        run.remove(name);
    // Writes the change out now, so that status() below can tell whether it failed.
    run.sync();
    if (run.status() != QSettings::NoError) {
        *error = QStringLiteral("the Run key could not be written");
        return false;
    }
    return true;
#else
    const QString path = entryPath();
    if (!enabled) {
        QFile entry(path);
        // Removing an entry that is not there counts as success.
        if (entry.exists() && !entry.remove()) {
            *error = QStringLiteral("%1 could not be removed: %2").arg(path, entry.errorString());
            return false;
        }
        qCInfo(lcHost).noquote() << "autostart entry removed:" << path;
        return true;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("the folder of %1 could not be made").arg(path);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure at any
    // of these steps leaves an earlier entry as it was.
    QSaveFile entry(path);
    if (!entry.open(QIODevice::WriteOnly) || entry.write(desktopEntry(execLine(runningProgram()))) < 0
        || !entry.commit()) {
        *error = QStringLiteral("%1 could not be written: %2").arg(path, entry.errorString());
        return false;
    }
    qCInfo(lcHost).noquote() << "autostart entry written:" << path;
    return true;
#endif
}

} // namespace pelmar
