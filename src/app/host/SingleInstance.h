#pragma once

#include "device/link/FileLock.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace pelmar {

// One running instance per user.
//
// The first start takes a lock file and listens on a local socket next to it,
// both named from the application identifier and the user, in the user's
// private runtime folder. A later start finds the lock held, sends its working
// directory and arguments through the socket and ends; the first instance
// emits secondStart().
//
// The lock is the system's lock on the file (FileLock), which ends with the
// process that holds it, however it ends: a file left by a crashed instance,
// empty, garbled or naming a process long gone, is simply taken over, and
// only a live holder makes a later start hand over. The path is never
// followed: a symbolic link or another entry that is not a file in its place
// is removed (only the entry, never what it points to) and a new file made;
// a folder that holds something is left alone and the program runs without
// the guard. Both are logged.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Primary,   // this process runs the program
        Secondary, // another instance holds the lock: hand over and end
        Unguarded, // the lock or socket could not be set up: run without the guard
    };

    // Hand-over messages larger than this are dropped unread.
    static constexpr qsizetype maxMessageBytes = 64 * 1024;
    static constexpr int handOverTimeoutMs = 5000;

    // "io.pelmar.Pelmar-<user>"
    static QString defaultKey();

    // `directory` holds the lock and the socket; empty means the user's
    // runtime folder.
    explicit SingleInstance(const QString &key = defaultKey(), const QString &directory = {},
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    Role claim();

    // For a Secondary: delivers the start data to the running instance.
    // False when it could not be reached within `timeoutMs`.
    bool handOver(const QString &workingDirectory, const QStringList &arguments,
                  int timeoutMs = handOverTimeoutMs);

    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

signals:
    // A later start handed over; its data are informational only.
    void secondStart(const QString &workingDirectory, const QStringList &arguments);

private:
    // Takes the lock, clearing an entry in its place that cannot be a lock
    // file first.
    FileLock::Result takeLock(std::string *error);
    // Removes what stands at the lock path if it is not a file; false when
    // nothing could be removed.
    bool clearUnusableLockEntry();
    void acceptConnections();
    void readMessage(QLocalSocket *socket);

    QString m_lockPath;
    QString m_socketPath;
    FileLock m_lock;
    QLocalServer m_server;
};

} // namespace pelmar
