#include "device/link/PendingReply.h"

#include <QCoro/QCoroSignal>

namespace pelmar {

bool PendingReply::settle(const QByteArray &reply)
{
    if (m_settled)
        return false;
    m_settled = true;
    m_reply = reply;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_delivered = true;
            emit delivered();
        },
        Qt::QueuedConnection);
    return true;
}

QCoro::Task<QByteArray> PendingReply::reply()
{
    if (!m_delivered)
        co_await qCoro(this, &PendingReply::delivered);
    co_return m_reply;
}

} // namespace pelmar
