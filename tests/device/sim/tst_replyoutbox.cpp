#include "device/sim/ReplyOutbox.h"

#include <QTest>

#include <chrono>
#include <memory>

using pelmar::sim::ReplyOutbox;
using namespace std::chrono_literals;

namespace {

struct Delivered
{
    QByteArray data;
    quint64 generation;
    ReplyOutbox::Clock::time_point at;
};

} // namespace

// The simulated mouse's replies with latency: on time on the steady clock,
// never early, in order, and never inside post().
class ReplyOutboxTest : public QObject
{
    Q_OBJECT

private slots:
    void replyWaitsItsWholeLatency_data()
    {
        QTest::addColumn<int>("latencyUs");
        QTest::newRow("1 ms") << 1000;
        QTest::newRow("1.5 ms") << 1500;
        QTest::newRow("3 ms") << 3000;
    }

    void replyWaitsItsWholeLatency()
    {
        QFETCH(int, latencyUs);
        QList<Delivered> delivered;
        ReplyOutbox outbox([&](const QByteArray &data, quint64 generation) {
            delivered.append({data, generation, ReplyOutbox::Clock::now()});
        });
        const auto posted = ReplyOutbox::Clock::now();
        outbox.post("reply", std::chrono::microseconds(latencyUs), 7);
        QVERIFY(delivered.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !delivered.isEmpty(); }, 1000));
        QCOMPARE(delivered.first().data, QByteArray("reply"));
        QCOMPARE(delivered.first().generation, quint64(7));
        QVERIFY(delivered.first().at - posted >= std::chrono::microseconds(latencyUs));
        QCOMPARE(outbox.pendingCount(), 0);
    }

    void zeroDelayIsStillNotSynchronous()
    {
        int count = 0;
        ReplyOutbox outbox([&](const QByteArray &, quint64) { ++count; });
        outbox.post("now", 0us, 0);
        QCOMPARE(count, 0);
        QVERIFY(QTest::qWaitFor([&] { return count == 1; }, 1000));
    }

    void repliesLeaveByTheirSendTime()
    {
        QByteArrayList order;
        ReplyOutbox outbox([&](const QByteArray &data, quint64) { order.append(data); });
        outbox.post("late", 4ms, 0);
        outbox.post("first", 1ms, 0);
        outbox.post("second", 1ms, 0); // same time: posting order
        outbox.post("middle", 2ms, 0);
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 4; }, 1000));
        QCOMPARE(order, (QByteArrayList{"first", "second", "middle", "late"}));
    }

    // A reply posted while another is waiting on its deadline, due
    // earlier than the one that set the timer, is not held up by that timer.
    void anEarlierReplyOvertakesAWaitingTimer()
    {
        QByteArrayList order;
        ReplyOutbox outbox([&](const QByteArray &data, quint64) { order.append(data); });
        outbox.post("slow", 500ms, 0);
        const auto posted = ReplyOutbox::Clock::now();
        outbox.post("fast", 1ms, 0);
        QVERIFY(QTest::qWaitFor([&] { return !order.isEmpty(); }, 1000));
        QCOMPARE(order, QByteArrayList{"fast"});
        QVERIFY(ReplyOutbox::Clock::now() - posted < 500ms);
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 2; }, 1000));
        QCOMPARE(order.last(), QByteArray("slow"));
    }

    // The program goes on inside a delivery (a waiter resumes before the next
    // report), so the loop must cope with what it does there.
    void whatADeliveryPostsWaitsForTheNextWakeUp()
    {
        QByteArrayList order;
        ReplyOutbox *self = nullptr;
        ReplyOutbox outbox([&](const QByteArray &data, quint64) {
            order.append(data);
            if (data == "reply")
                self->post("next reply", 0us, 0);
        });
        self = &outbox;
        outbox.post("reply", 0us, 0);
        outbox.post("own report", 0us, 0);
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 2; }, 1000));
        // Both were due in that wake-up; the new one was not.
        QCOMPARE(order, (QByteArrayList{"reply", "own report"}));
        QCOMPARE(outbox.pendingCount(), 1);
        QVERIFY(QTest::qWaitFor([&] { return order.size() == 3; }, 1000));
        QCOMPARE(order.last(), QByteArray("next reply"));
    }

    void anOutboxDroppedByItsDeliveryDeliversNoMore()
    {
        QByteArrayList order;
        std::unique_ptr<ReplyOutbox> outbox;
        outbox = std::make_unique<ReplyOutbox>([&](const QByteArray &data, quint64) {
            order.append(data);
            outbox.reset();
        });
        outbox->post("first", 0us, 0);
        outbox->post("second", 0us, 0);
        QVERIFY(QTest::qWaitFor([&] { return !outbox; }, 1000));
        QCOMPARE(order, QByteArrayList{"first"});
    }
};

QTEST_GUILESS_MAIN(ReplyOutboxTest)
#include "tst_replyoutbox.moc"
