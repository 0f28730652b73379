#include "device/sim/ReplyOutbox.h"

#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace pelmar::sim {

ReplyOutbox::ReplyOutbox(Deliver deliver, QObject *parent)
    : QObject(parent)
    , m_deliver(std::move(deliver))
{
    m_fallbackTimer.setSingleShot(true);
    m_fallbackTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_fallbackTimer, &QTimer::timeout, this, &ReplyOutbox::deliverDue);
#ifdef Q_OS_LINUX
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerNotifier = std::make_unique<QSocketNotifier>(m_timerFd, QSocketNotifier::Read);
        connect(m_timerNotifier.get(), &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            [[maybe_unused]] const auto bytes = ::read(m_timerFd, &expirations, sizeof expirations);
            deliverDue();
        });
    }
#endif
}

ReplyOutbox::~ReplyOutbox()
{
    m_timerNotifier.reset();
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0)
        ::close(m_timerFd);
#endif
}

void ReplyOutbox::post(const QByteArray &data, std::chrono::microseconds delay, quint64 generation)
{
    const Clock::time_point due = Clock::now() + delay;
    // After every report due at the same time or earlier.
    const auto at = std::upper_bound(m_pending.begin(), m_pending.end(), due,
                                     [](Clock::time_point time, const Pending &p) { return time < p.due; });
    const bool newFirst = at == m_pending.begin();
    m_pending.insert(at, Pending{due, data, generation});
    if (newFirst)
        schedule();
}

bool ReplyOutbox::armDeadline(Clock::time_point due)
{
#ifdef Q_OS_LINUX
    if (m_timerFd < 0)
        return false;
    // steady_clock is CLOCK_MONOTONIC here; a deadline already past still
    // fires (a zero value would disarm the timer instead).
    const auto sinceEpoch = std::max(due.time_since_epoch(), std::chrono::nanoseconds(1));
    itimerspec when {};
    when.it_value.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    when.it_value.tv_nsec = (sinceEpoch - std::chrono::seconds(when.it_value.tv_sec)).count();
    return timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &when, nullptr) == 0;
#else
    Q_UNUSED(due);
    return false;
#endif
}

void ReplyOutbox::schedule()
{
    if (m_pending.isEmpty())
        return;
    const Clock::time_point due = m_pending.constFirst().due;
    if (armDeadline(due))
        return;
    // Whole milliseconds, rounded up: a precise timer is never early, and a
    // wake-up before the deadline would only re-arm it.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    m_fallbackTimer.start(std::max(remaining, std::chrono::milliseconds(0)));
}

void ReplyOutbox::deliverDue()
{
    // A delivered reply lets its waiter go on before the next report, so the
    // program runs inside this loop: it may post (what it posts is due after
    // `now` and waits for the next wake-up) or drop the mouse altogether.
    const QPointer<ReplyOutbox> alive(this);
    const Clock::time_point now = Clock::now();
    while (!m_pending.isEmpty() && m_pending.constFirst().due <= now) {
        Pending next = m_pending.takeFirst();
        m_deliver(next.data, next.generation);
        if (!alive)
            return;
    }
    schedule();
}

} // namespace pelmar::sim
