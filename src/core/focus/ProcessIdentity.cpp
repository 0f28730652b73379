/*
 * Names a process from procfs, without caching, so each call reads the current state.
 */
#include "focus/ProcessIdentity.h"

#include <QFile>
#include <QFileInfo>

namespace pelmar {

QString executableName(qint64 pid, const QString &procRoot)
{
    // Window sources pass 0 when the window gives no process ID.
    if (pid <= 0)
        return {};
    const QString process = procRoot + QLatin1Char('/') + QString::number(pid);
    QString target = QFileInfo(process + QStringLiteral("/exe")).symLinkTarget();
    if (!target.isEmpty()) {
        // A program replaced on disk while it runs (an update) still names
        // itself.
        static const QString deleted = QStringLiteral(" (deleted)");
        // "/usr/bin/foo (deleted)" becomes "/usr/bin/foo", and so "foo" below.
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return QFileInfo(target).fileName();
    }
    QFile comm(process + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends comm with a newline, which trimmed() drops.
    return QString::fromUtf8(comm.read(64)).trimmed();
}

} // namespace pelmar
