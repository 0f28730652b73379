#include "common/DeliveryScope.h"

#include <QTest>

using pelmar::DeliveryScope;

class TestDeliveryScope : public QObject
{
    Q_OBJECT

private slots:
    void withoutAScopeNothingIsKept()
    {
        bool ran = false;
        QVERIFY(!DeliveryScope::defer([&ran] { ran = true; }));
        {
            const DeliveryScope scope;
        }
        QVERIFY(!ran);
    }

    // Deferred work runs as the scope ends, in the order it was deferred, and
    // what it defers in turn runs in the same ending, before the scope is gone.
    void deferredWorkRunsAsTheScopeEndsInOrder()
    {
        QStringList log;
        {
            const DeliveryScope scope;
            QVERIFY(DeliveryScope::defer([&log] {
                log.append(QStringLiteral("first"));
                QVERIFY(DeliveryScope::defer([&log] { log.append(QStringLiteral("deferred by first")); }));
            }));
            QVERIFY(DeliveryScope::defer([&log] { log.append(QStringLiteral("second")); }));
            log.append(QStringLiteral("inside"));
        }
        log.append(QStringLiteral("after"));
        QCOMPARE(log, (QStringList{"inside", "first", "second", "deferred by first", "after"}));
        QVERIFY(!DeliveryScope::defer([] {}));
    }

    // A report handed out by a listener of another (a device wrapping one)
    // settles its own waiters when its own delivery ends, and the outer scope
    // takes deferrals again after it.
    void theInnermostScopeTakesTheWork()
    {
        QStringList log;
        {
            const DeliveryScope outer;
            {
                const DeliveryScope inner;
                QVERIFY(DeliveryScope::defer([&log] { log.append(QStringLiteral("inner work")); }));
            }
            log.append(QStringLiteral("back in outer"));
            QVERIFY(DeliveryScope::defer([&log] { log.append(QStringLiteral("outer work")); }));
        }
        QCOMPARE(log, (QStringList{"inner work", "back in outer", "outer work"}));
    }
};

QTEST_GUILESS_MAIN(TestDeliveryScope)
#include "tst_deliveryscope.moc"
