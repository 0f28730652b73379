#pragma once

#include <QByteArray>
#include <QObject>

#include <QCoro/QCoroTask>

namespace pelmar {

// The reply one waiter is owed: the first settle() fixes it and later ones are
// dropped, which is how a late report is swallowed after a time-out. The waiter
// resumes from the event loop, never inside settle(), so the input report that
// settled it has reached every other listener before the waiter goes on.
class PendingReply : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Returns false when the reply was already settled.
    bool settle(const QByteArray &reply);
    bool isSettled() const { return m_settled; }

    // Waits for the settled reply. One waiter per object.
    QCoro::Task<QByteArray> reply();

signals:
    void delivered();

private:
    bool m_settled = false;
    bool m_delivered = false;
    QByteArray m_reply;
};

} // namespace pelmar
