#pragma once

#include "device/link/FileLock.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace pelmar {

// Keeps programs that share one mouse from interleaving their commands. A
// mouse answers whoever asked with an input report that every program with
// the device open receives, so a command and its reply, and a read of the
// settings block or button table together with the write made from it, must
// run while no other program talks to the mouse. The lock is a file lock per
// device in the runtime folder; within this process it is shared: the first
// hold takes the file lock and the last one gives it back, so that the
// commands of one flow run under the flow's hold without waiting for it.
//
// The file also counts the writes to the mouse's memory made by every program,
// so that a program can tell whether what it last read is still what the
// mouse holds (generation()).
class DeviceLock : public std::enable_shared_from_this<DeviceLock>
{
public:
    // How often a program that waits tries again, and how long it waits at
    // most for another program before it goes on without the lock (the other
    // program then hangs: a healthy one holds the lock for one flow, which
    // ends within seconds even against a mouse that never answers).
    static constexpr std::chrono::milliseconds retryInterval{2};
    static constexpr std::chrono::milliseconds waitLimit{30000};

    // `filePath` empty: a lock of this process only.
    explicit DeviceLock(const QString &filePath);

    // The lock file of a device, named after `deviceKey` (a path or an
    // identity that every program sees alike), in `directory`.
    static QString filePathFor(const QString &directory, const QString &deviceKey);

    // While it lives, this process holds the device.
    class Hold
    {
    public:
        Hold() = default;
        explicit Hold(std::shared_ptr<DeviceLock> lock);
        Hold(Hold &&other) noexcept = default;
        Hold &operator=(Hold &&other) noexcept;
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        void release();
        std::shared_ptr<DeviceLock> m_lock;
    };

    // Ends once this process holds the device: at once when it already does
    // or nobody does, otherwise when the other program lets go.
    QCoro::Task<Hold> hold();

    bool isHeld() const { return m_holds > 0; }
    // How often the device was taken afresh since this object was made.
    quint64 timesTaken() const { return m_timesTaken; }
    // The writes to the mouse's memory counted by every program; valid while
    // held.
    quint64 generation() const { return m_generation; }
    // The writes counted in the file now, for a program that wants to know
    // whether another one has written without taking the device: looking
    // leaves the file as it is (a take changes it, which every program that
    // watches the file would see). While this process holds the device, what
    // it counts; while another program holds it, waits as hold() does, and
    // ends with nothing when that program hangs.
    QCoro::Task<std::optional<quint64>> currentGeneration();
    // Whether another program may have held the device since this one last
    // did (always so at the first take); valid while held.
    bool takenByOthersBefore() const { return m_takenByOthers; }
    // Counts one write of this process to the mouse's memory; call while held.
    void noteWrite();
    // A command of this program went unanswered on a device whose reports
    // every program gets: the mouse may still answer it within `window`, and
    // the next program to take the device must not take that answer as its
    // own. Call while held.
    void noteLateReplyPossible(std::chrono::milliseconds window);
    // Until when (steady clock, which every process shares) a late reply to
    // the last holder's unanswered command may still come; in the past when
    // none is owed. Valid while held.
    std::chrono::steady_clock::time_point lateReplyPossibleUntil() const { return m_lateReplyUntil; }

    QString filePath() const;

private:
    bool tryTake();
    void release();

    std::optional<FileLock> m_file;
    int m_holds = 0;
    quint64 m_timesTaken = 0;
    quint64 m_generation = 0;
    // The take count this program left in the file; nothing before its
    // first take.
    std::optional<quint64> m_lastTakes;
    bool m_takenByOthers = false;
    bool m_failureLogged = false;
    std::chrono::steady_clock::time_point m_lateReplyUntil;
};

} // namespace pelmar
