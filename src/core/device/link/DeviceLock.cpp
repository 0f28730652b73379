/*
 * Shares one device between processes through a FileLock, and between the flows of this process
 * through the count m_holds. hold() retries tryTake() until it succeeds or waitLimit passes, then
 * returns a Hold; the end of the last Hold unlocks the file. A take that gets the file lock loads
 * the write count and the late-reply time into members, which noteWrite() and
 * noteLateReplyPossible() then update together with the file. The coroutines call
 * shared_from_this(), so a shared_ptr must own the object.
 */
#include "device/link/DeviceLock.h"

#include "common/Logging.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>

#include <QCoro/QCoroTimer>

namespace pelmar {

namespace {

constexpr qsizetype longestReadableKey = 64;
// The lock file's counters.
constexpr int writesSlot = 0;
constexpr int takesSlot = 1;
// Milliseconds of the steady clock until which a late reply may come.
constexpr int lateReplySlot = 2;

} // namespace

DeviceLock::DeviceLock(const QString &filePath)
{
    if (!filePath.isEmpty())
        m_file.emplace(QFile::encodeName(filePath).toStdString());
}

QString DeviceLock::filePathFor(const QString &directory, const QString &deviceKey)
{
    // Readable where the key allows ("/dev/hidraw3" becomes "dev_hidraw3"),
    // with a digest of the whole key, so that two keys never share a file.
    QString readable;
    for (const QChar c : deviceKey.left(longestReadableKey)) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
        readable += plain ? c : QLatin1Char('_');
    }
    while (readable.startsWith(QLatin1Char('_')))
        readable.remove(0, 1);
    // Hashes the uncut key: "a/b" and "a_b" both read as a_b, and long keys may differ only after
    // the cut, so the digest has to tell them apart.
    const QByteArray digest = QCryptographicHash::hash(deviceKey.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QDir(directory).filePath(QStringLiteral("pelmar-device-%1-%2.lock").arg(readable, QLatin1String(digest)));
}

QString DeviceLock::filePath() const
{
    return m_file ? QFile::decodeName(QByteArray::fromStdString(m_file->path())) : QString();
}

QCoro::Task<DeviceLock::Hold> DeviceLock::hold()
{
    // Kept in the coroutine frame, so the object outlives the sleeps below even if the caller
    // drops its own pointer.
    const std::shared_ptr<DeviceLock> self = shared_from_this();
    const QDeadlineTimer deadline(waitLimit);
    bool waited = false;
    while (!self->tryTake()) {
        if (deadline.hasExpired()) {
            qCWarning(lcChannel).noquote() << "another program has held" << self->filePath() << "for"
                                           << waitLimit.count() << "ms; going on without it";
            // Counted although the file is not locked, so that release() finds the count this Hold
            // will give back; FileLock::unlock() then does nothing.
            ++self->m_holds;
            break;
        }
        if (!waited)
            qCDebug(lcChannel).noquote() << "waiting for another program to finish with the mouse" << self->filePath();
        waited = true;
        co_await QCoro::sleepFor(retryInterval);
    }
    co_return Hold(self);
}

QCoro::Task<std::optional<quint64>> DeviceLock::currentGeneration()
{
    const std::shared_ptr<DeviceLock> self = shared_from_this();
    const QDeadlineTimer deadline(waitLimit);
    // Tested again after each sleep, because a flow of this process may have taken the device
    // meanwhile. Without a hold the file is not locked by this object, so the unlock() below
    // cannot take the lock from a Hold.
    while (self->m_holds == 0 && self->m_file) {
        // Taken and given back before anything else of this process runs.
        switch (self->m_file->tryLock(nullptr)) {
        case FileLock::Result::Taken: {
            const quint64 generation = self->m_file->readCounter(writesSlot);
            self->m_file->unlock();
            co_return generation;
        }
        case FileLock::Result::Failed:
            co_return self->m_generation;
        case FileLock::Result::Busy:
            break;
        }
        if (deadline.hasExpired())
            co_return std::nullopt;
        co_await QCoro::sleepFor(retryInterval);
    }
    co_return self->m_generation;
}

bool DeviceLock::tryTake()
{
    // A nested take skips the file and its counters: what the first take loaded stays in force.
    if (m_holds > 0) {
        ++m_holds;
        return true;
    }
    if (m_file) {
        std::string error;
        switch (m_file->tryLock(&error)) {
        case FileLock::Result::Busy:
            return false;
        case FileLock::Result::Failed:
            // A runtime folder that cannot be written: the device is still
            // used, as it would be with only this program on it.
            if (!m_failureLogged)
                qCWarning(lcChannel).noquote() << QString::fromStdString(error)
                                               << "- commands are not kept apart from other programs";
            m_failureLogged = true;
            break;
        case FileLock::Result::Taken: {
            m_generation = m_file->readCounter(writesSlot);
            m_lateReplyUntil = std::chrono::steady_clock::time_point(
                std::chrono::milliseconds(m_file->readCounter(lateReplySlot)));
            const quint64 takes = m_file->readCounter(takesSlot);
            // A take that gets the lock leaves the count one higher. A first take that reads 4
            // sets the flag and writes 5; if the next one reads 5 nobody came between, while 6
            // means another program did.
            m_takenByOthers = !m_lastTakes || *m_lastTakes != takes;
            m_lastTakes = takes + 1;
            m_file->writeCounter(takesSlot, *m_lastTakes);
            break;
        }
        }
    }
    ++m_timesTaken;
    ++m_holds;
    return true;
}

void DeviceLock::noteWrite()
{
    ++m_generation;
    // A hold can exist without the file lock, after a time-out or a failed tryLock(); then only
    // the member counts.
    if (m_file && m_file->isLocked())
        m_file->writeCounter(writesSlot, m_generation);
}

void DeviceLock::noteLateReplyPossible(std::chrono::milliseconds window)
{
    using namespace std::chrono;
    m_lateReplyUntil = steady_clock::now() + window;
    if (m_file && m_file->isLocked()) {
        const auto until = duration_cast<milliseconds>(m_lateReplyUntil.time_since_epoch()).count();
        // A negative count would turn into a huge unsigned value, so it is stored as 0.
        m_file->writeCounter(lateReplySlot, std::uint64_t(std::max<qint64>(until, 0)));
    }
}

void DeviceLock::release()
{
    Q_ASSERT(m_holds > 0);
    if (--m_holds == 0 && m_file)
        m_file->unlock();
}

DeviceLock::Hold::Hold(std::shared_ptr<DeviceLock> lock)
    : m_lock(std::move(lock))
{
}

DeviceLock::Hold &DeviceLock::Hold::operator=(Hold &&other) noexcept
{
    // Moving a Hold onto itself would otherwise release it and leave it empty.
    if (this != &other) {
        release();
        m_lock = std::move(other.m_lock);
    }
    return *this;
}

DeviceLock::Hold::~Hold()
{
    release();
}

void DeviceLock::Hold::release()
{
    // Clearing the pointer gives each hold back only once, and the temporary keeps the DeviceLock
    // alive until its release() returns.
    if (m_lock)
        std::exchange(m_lock, nullptr)->release();
}

} // namespace pelmar
