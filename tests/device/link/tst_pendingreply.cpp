#include "device/link/PendingReply.h"

#include <QAbstractEventDispatcher>
#include <QTest>

#include <QCoro/QCoroTask>

#include <optional>

using namespace pelmar;
using namespace std::chrono_literals;

namespace {

// Awaits `pending` and keeps what it resumed with.
QCoro::Task<> awaitInto(PendingReply &pending, std::optional<QByteArray> &got)
{
    got = co_await pending.reply();
}

qsizetype timersOf(QObject &object)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(&object).size();
}

} // namespace

class TestPendingReply : public QObject
{
    Q_OBJECT

private slots:
    void waiterResumesFromTheEventLoop()
    {
        PendingReply pending;
        std::optional<QByteArray> got;
        QCoro::Task<> waiter = awaitInto(pending, got);
        QVERIFY(pending.settle("reply"));
        // Whoever settled finishes first; the waiter follows from the loop.
        QVERIFY(!got);
        QTRY_VERIFY(got);
        QCOMPARE(*got, QByteArray("reply"));
    }

    void firstSettleWins()
    {
        PendingReply pending;
        QVERIFY(pending.settle("first"));
        QVERIFY(!pending.settle("second"));
        std::optional<QByteArray> got;
        QCoro::Task<> waiter = awaitInto(pending, got);
        QTRY_VERIFY(got);
        QCOMPARE(*got, QByteArray("first"));
    }

    void replyInTimeStopsTheTimeout()
    {
        PendingReply pending;
        pending.expireAfter(500ms);
        QCOMPARE(timersOf(pending), 1);
        QVERIFY(pending.settle("reply"));
        // Nothing stays registered for the rest of the 500 ms: a busy link
        // would otherwise pile up one timer per command.
        QCOMPARE(timersOf(pending), 0);
    }

    void timeoutSettlesEmpty()
    {
        PendingReply pending;
        std::optional<QByteArray> got;
        QCoro::Task<> waiter = awaitInto(pending, got);
        pending.expireAfter(1ms);
        QTRY_VERIFY(got);
        QVERIFY(got->isEmpty());
        QCOMPARE(timersOf(pending), 0);
        // A report after the time-out is swallowed.
        QVERIFY(!pending.settle("late"));
    }

    void settledReplyStartsNoTimer()
    {
        PendingReply pending;
        pending.settle("reply");
        pending.expireAfter(500ms);
        QCOMPARE(timersOf(pending), 0);
    }
};

QTEST_GUILESS_MAIN(TestPendingReply)
#include "tst_pendingreply.moc"
