#pragma once

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <coroutine>

namespace pelmar {

// The reply one waiter is owed: the first settle() fixes it and later ones are
// dropped, which is how a late report is swallowed after a time-out. The waiter
// never resumes inside settle(). Settled while an input report is handed out,
// it resumes as that delivery ends: the report has reached every listener, and
// no later report has. Otherwise it resumes from the event loop.
class PendingReply : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Returns false when the reply was already settled.
    bool settle(const QByteArray &reply);
    bool isSettled() const { return m_settled; }
    // Settles with an empty reply unless something else settles first. The
    // timer goes with the settling: a reply that came in time leaves nothing
    // registered on the event loop, however long this object lives on.
    void expireAfter(std::chrono::milliseconds timeout);

    // Awaited for the settled reply. The waiter is resumed directly rather
    // than through a signal connection or a coroutine of its own: every
    // command waits twice, and those would be made and dropped each time.
    struct Waiter
    {
        PendingReply *pending;
        bool await_ready() const noexcept { return pending->m_delivered; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { pending->m_waiter = waiter; }
        QByteArray await_resume() const { return pending->m_reply; }
    };

    // One waiter per object; the waiter must keep this object alive while it
    // waits.
    Waiter reply() { return Waiter{this}; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void deliver();

    bool m_settled = false;
    bool m_delivered = false;
    int m_expiryTimer = 0;
    std::coroutine_handle<> m_waiter;
    QByteArray m_reply;
};

} // namespace pelmar
