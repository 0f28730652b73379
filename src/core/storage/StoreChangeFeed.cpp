#include "storage/StoreChangeFeed.h"

#include "common/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <fcntl.h>
#include <unistd.h>

namespace pelmar {

namespace {

// Writes one byte at the start of the notification file (creating it, for
// this user only), never through a link. False when it cannot be written.
bool touchNotificationFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char byte = '\n';
    const bool written = ::pwrite(fd, &byte, 1, 0) == 1;
    ::close(fd);
    return written;
#else
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::WriteOnly))
        return false;
    return file.write("\n", 1) == 1;
#endif
}

} // namespace

StoreChangeFeed::StoreChangeFeed(QString notificationPath, qint64 newest, Reader read, KeyLister everyKey,
                                 QObject *parent)
    : QObject(parent)
    , m_notificationPath(std::move(notificationPath))
    , m_newest(newest)
    , m_read(std::move(read))
    , m_everyKey(std::move(everyKey))
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // A notification file that was removed or replaced is a new file:
        // follow it again.
        watchNotifications();
        scheduleCheck();
    });
    // The folder's change says when the file appears again.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchNotifications();
        scheduleCheck();
    });
    m_watcher.addPath(QFileInfo(m_notificationPath).absolutePath());
    if (!QFileInfo::exists(m_notificationPath))
        touchNotificationFile(m_notificationPath);
    watchNotifications();
}

void StoreChangeFeed::watchNotifications()
{
    if (m_watcher.files().contains(m_notificationPath) || !QFileInfo(m_notificationPath).isFile())
        return;
    if (!m_watcher.addPath(m_notificationPath))
        qCWarning(lcStorage).noquote() << "cannot follow" << m_notificationPath
                                       << "- changes by other programs show with the next change made here";
}

void StoreChangeFeed::notify()
{
    scheduleCheck();
    if (!touchNotificationFile(m_notificationPath) && !m_notifyFailureLogged) {
        m_notifyFailureLogged = true;
        qCWarning(lcStorage).noquote() << "cannot write" << m_notificationPath
                                       << "- other programs show this program's changes with their next change";
    }
}

void StoreChangeFeed::scheduleCheck()
{
    if (m_checkPending)
        return;
    m_checkPending = true;
    QMetaObject::invokeMethod(this, &StoreChangeFeed::check, Qt::QueuedConnection);
}

void StoreChangeFeed::check()
{
    m_checkPending = false;
    const std::optional<Changes> changes = m_read(m_newest);
    QStringList keys;
    if (changes) {
        if (changes->newest == m_newest)
            return;
        m_newest = changes->newest;
        keys = changes->keys;
        keys.removeDuplicates();
    } else {
        // Too far behind (or the log is unreadable now): say that anything
        // may have changed, once per key, and start again from the newest.
        const std::optional<Changes> newest = m_read(-1);
        if (!newest)
            return;
        m_newest = newest->newest;
        keys = m_everyKey();
    }
    for (const QString &key : std::as_const(keys))
        emit changed(key);
}

} // namespace pelmar
