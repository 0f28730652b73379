/*
 * Keeps a simulated mouse's memory in a JSON file that several processes may change. A change goes
 * through update(), which takes the lock file, loads the newest stored state, applies the caller's
 * function to it and saves the result before the lock is released. load() on its own takes no lock
 * and relies on the file being replaced whole.
 */
#include "device/sim/MouseMemoryFile.h"

#include "common/DataPaths.h"
#include "common/JsonParse.h"
#include "common/UserFile.h"
#include "common/Logging.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace pelmar::sim {

namespace {

// Longer by far than the moment between a process creating its lock file and
// writing its name into it.
constexpr qint64 abandonedLockAgeMs = 100;
// Upper limit of one wait, so that takeLock() gets back to its check for an abandoned lock file.
constexpr int lockRetryMs = 50;

// A lock file that does not say who holds it was left by a process killed
// while taking the lock; QLockFile itself would wait 30 s before calling it
// stale.
bool isAbandoned(const QLockFile &lock, const QString &lockPath)
{
    qint64 pid = 0;
    QString host;
    QString application;
    // A lock file that names its holder is left to QLockFile's own stale check.
    if (lock.getLockInfo(&pid, &host, &application))
        return false;
    const QFileInfo info(lockPath);
    return info.exists()
           && info.lastModified().msecsTo(QDateTime::currentDateTimeUtc()) >= abandonedLockAgeMs;
}

// Tries at least once even with a timeout of 0. Each round then waits for the retry time or what
// is left, whichever is shorter: 50 ms with 3000 ms left, 20 ms with 20 ms left.
bool takeLock(QLockFile &lock, const QString &lockPath, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (lock.tryLock(0))
            return true;
        // Only a lock held by someone else is worth waiting for; other errors, such as a folder
        // without write permission, end the attempt at once.
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        if (isAbandoned(lock, lockPath)) {
            qCWarning(lcSim).noquote() << "removing the abandoned lock file" << lockPath;
            lock.removeStaleLockFile();
        }
        if (deadline.hasExpired())
            return false;
        if (lock.tryLock(int(qMin<qint64>(deadline.remainingTime(), lockRetryMs))))
            return true;
    }
}

} // namespace

MouseMemoryFile::MouseMemoryFile(QString path)
    : m_path(std::move(path))
{
}

QString MouseMemoryFile::defaultPath(const QString &presetName)
{
    return dataDirectory() + QStringLiteral("/simulated-mouse-%1.json").arg(presetName);
}

std::optional<MouseMemory> MouseMemoryFile::load(QString *error) const
{
    if (error)
        error->clear();
    // Returning with the error still empty is how update() tells a first run from an unusable
    // file.
    if (!QFileInfo(m_path).exists())
        return std::nullopt;
    QString readError;
    const std::optional<QByteArray> text = userfile::read(m_path, &readError, json::ParseLimits().maxBytes);
    const auto json = text ? json::parseBounded(*text, &readError) : std::nullopt;
    if (!json) {
        if (error)
            *error = readError;
        return std::nullopt;
    }
    return MouseMemory::fromJson(*json, error);
}

bool MouseMemoryFile::update(MouseMemory &memory, const std::function<void(MouseMemory &)> &change,
                             QString *error)
{
    const QString lockPath = m_path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (!takeLock(lock, lockPath, lockTimeoutMs)) {
        // The change still takes effect in the caller's memory, so the mouse goes on working
        // without its file.
        change(memory);
        if (error)
            *error = QStringLiteral("%1 is locked by another process").arg(m_path);
        return false;
    }

    QString loadError;
    if (auto stored = load(&loadError)) {
        memory = std::move(*stored);
    } else if (!loadError.isEmpty()) {
        // The UTC time down to the millisecond gives each rejected file its own name, so earlier
        // ones are kept too. After the move, `memory` as the caller passed it is the base for the
        // change.
        const QString aside = m_path + QStringLiteral(".corrupt-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        qCWarning(lcSim).noquote() << QStringLiteral("simulated mouse memory %1 unusable (%2), moved to %3")
                                          .arg(m_path, loadError, aside);
        QFile::rename(m_path, aside);
    }
    change(memory);
    return save(memory, error);
}

bool MouseMemoryFile::save(const MouseMemory &memory, QString *error) const
{
    // QSaveFile writes to a temporary file and puts it in place on commit(); if that fails, the
    // previous file stays as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const std::string text = memory.toJson().dump(2) + '\n';
    // The result needs no check here, since commit() fails after a write error.
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace pelmar::sim
