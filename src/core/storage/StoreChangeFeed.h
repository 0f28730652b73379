#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pelmar {

// Announces every write to a key-value store file, by whichever process or
// store object made it, as changed(key) on this object's thread.
//
// Each write transaction also appends its key to the file's change log (see
// KeyValueStore::changesSince), and once it has committed, the writer writes
// one byte into a notification file beside the store (notify()). The feed
// reads the log past the last entry it announced whenever that file is
// written (a file-change notification, so nothing wakes while nobody writes)
// and after each write of its own store, so a change shows within one turn of
// the event loop in the writing process and as soon as the kernel reports the
// notification elsewhere. The store's own files are no signal: their last
// write can come before the commit is visible to readers.
class StoreChangeFeed : public QObject
{
    Q_OBJECT

public:
    // The keys written after log entry `after`, oldest first, and the newest
    // entry; nothing when the log no longer reaches back to `after` (then
    // every key may have changed) or cannot be read.
    struct Changes
    {
        QStringList keys;
        qint64 newest = 0;
    };
    using Reader = std::function<std::optional<Changes>(qint64 after)>;
    using KeyLister = std::function<QStringList()>;

    // `notificationPath` is the file whose changes announce a write; `newest`
    // the log entry to start after.
    StoreChangeFeed(QString notificationPath, qint64 newest, Reader read, KeyLister everyKey,
                    QObject *parent = nullptr);

    // Tells every feed on the store that a write has committed: this one at
    // the next turn of the event loop, the others through the notification
    // file.
    void notify();

signals:
    // `key` was written or removed.
    void changed(const QString &key);

private:
    // Reads the log at the next turn of the event loop (several calls before
    // then read once).
    void scheduleCheck();
    void check();
    void watchNotifications();

    QString m_notificationPath;
    qint64 m_newest;
    Reader m_read;
    KeyLister m_everyKey;
    QFileSystemWatcher m_watcher;
    bool m_checkPending = false;
    bool m_notifyFailureLogged = false;
};

} // namespace pelmar
