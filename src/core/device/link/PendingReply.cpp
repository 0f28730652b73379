#include "device/link/PendingReply.h"

#include "common/DeliveryScope.h"

#include <QPointer>
#include <QTimerEvent>

#include <utility>

namespace pelmar {

bool PendingReply::settle(const QByteArray &reply)
{
    if (m_settled)
        return false;
    m_settled = true;
    m_reply = reply;
    if (m_expiryTimer) {
        killTimer(m_expiryTimer);
        m_expiryTimer = 0;
    }
    // Settled by an input report: the waiter goes on as that report's
    // delivery ends. Settled by anything else (the time-out, a queue): from
    // the event loop.
    const QPointer<PendingReply> self(this);
    if (!DeliveryScope::defer([self] {
            if (self)
                self->deliver();
        }))
        QMetaObject::invokeMethod(this, &PendingReply::deliver, Qt::QueuedConnection);
    return true;
}

void PendingReply::deliver()
{
    m_delivered = true;
    // Nothing of this object is touched after the resume: the waiter may
    // have let it go.
    if (auto waiter = std::exchange(m_waiter, {}))
        waiter.resume();
}

void PendingReply::expireAfter(std::chrono::milliseconds timeout)
{
    if (m_settled || m_expiryTimer)
        return;
    m_expiryTimer = startTimer(timeout, Qt::PreciseTimer);
}

void PendingReply::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_expiryTimer)
        return QObject::timerEvent(event);
    settle({});
}

} // namespace pelmar
