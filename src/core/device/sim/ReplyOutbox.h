#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace pelmar::sim {

// Holds the simulated mouse's reports until their send time, kept on the
// steady clock. The event loop's millisecond timers wake a tenth of a
// millisecond or more late, which at 1 ms of latency would be measured as the
// program's own slowness. On Linux the outbox sleeps on a timerfd armed with
// the exact deadline (the event loop polls it like any file), so it wakes on
// time without spinning; elsewhere a precise Qt timer serves. Reports leave
// in the order of their send times, equal times in the order they were
// posted, never early, and never inside post().
class ReplyOutbox : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    using Deliver = std::function<void(const QByteArray &data, quint64 generation)>;

    explicit ReplyOutbox(Deliver deliver, QObject *parent = nullptr);
    ~ReplyOutbox() override;

    void post(const QByteArray &data, std::chrono::microseconds delay, quint64 generation);
    qsizetype pendingCount() const { return m_pending.size(); }

private:
    struct Pending
    {
        Clock::time_point due;
        QByteArray data;
        quint64 generation = 0;
    };

    void schedule();
    void deliverDue();
    bool armDeadline(Clock::time_point due);

    Deliver m_deliver;
    QList<Pending> m_pending;
    QTimer m_fallbackTimer;
    int m_timerFd = -1;
    std::unique_ptr<QSocketNotifier> m_timerNotifier;
};

} // namespace pelmar::sim
