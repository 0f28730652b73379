/*
 * Exercises HidDeviceHandle against a scripted device behind a LinkRig: how an incoming report is
 * matched with a waiting reader or buffered, how a timed read ends, and how a frame is written
 * out. Each test builds its own rig, so no state passes from one to the next. Reports enter
 * through sendNow, whose effect is checked right after the call, or through sendAfter, which needs
 * the event loop that QCoro::waitFor or QTRY_COMPARE runs. An open error, a clock or an already
 * open device is set up before the handle is fetched from its channel.
 */
#include "LinkRig.h"

#include "device/link/HidDeviceHandle.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

class TestHidDeviceHandle : public QObject
{
    Q_OBJECT

private:
    // A handle whose buffered reports are stamped by a clock the test sets.
    struct ClockedRig : LinkRig
    {
        qint64 nowMs = 1000;
        HidDeviceHandle *handle = nullptr;
        ClockedRig()
        {
            // The lambda reads nowMs through this at every call, so a test moves time by assigning
            // the field. It also ties the clock to this object's address: a rig must stay where it
            // was built.
            context.setClock([this] { return nowMs; });
            handle = &channel()->getHID();
        }
    };

private slots:
    void readTakesOnlyReportsFromItsStartOn_data()
    {
        QTest::addColumn<int>("arrivedBeforeReadMs");
        QTest::addColumn<bool>("taken");
        QTest::newRow("two milliseconds earlier") << 2 << false;
        QTest::newRow("one millisecond earlier") << 1 << false;
        QTest::newRow("same millisecond") << 0 << true;
    }
    void readTakesOnlyReportsFromItsStartOn()
    {
        QFETCH(int, arrivedBeforeReadMs);
        QFETCH(bool, taken);
        ClockedRig rig;
        const QByteArray early = reportData({1, 2, 3});
        rig.device->sendNow(early);
        // The buffered report keeps its stamp of 1000 while the read starts at 1002, 1001 or 1000.
        // The bound is inclusive: 1000 against 1000 is taken, 1000 against 1001 is not.
        rig.nowMs += arrivedBeforeReadMs;

        QList<QByteArray> got;
        rig.handle->read([&got](const QByteArray &data) { got.append(data); });
        QCOMPARE(got, taken ? QList<QByteArray>{early} : QList<QByteArray>{});

        // Without a buffered report the read waits for the next one.
        const QByteArray next = reportData({4});
        rig.device->sendNow(next);
        QCOMPARE(got.last(), taken ? early : next);
        // One read delivers one report. In the row where the early report was taken, the reader is
        // already used up, so the next report must not reach it and the size stays 1.
        QCOMPARE(got.size(), 1);
    }

    void readDropsEarlierPendingReaders()
    {
        ClockedRig rig;
        QList<QByteArray> first, second;
        rig.handle->read([&first](const QByteArray &data) { first.append(data); });
        rig.handle->read([&second](const QByteArray &data) { second.append(data); });
        // The second read replaces the first reader instead of queueing behind it. The dropped
        // callback is not called, neither now nor when the report arrives.
        QCOMPARE(rig.handle->pendingReaderCount(), 1);

        rig.device->sendNow(reportData({9}));
        QVERIFY(first.isEmpty());
        QCOMPARE(second, QList<QByteArray>{reportData({9})});
    }

    void reportsWithoutReaderAreBufferedInOrder()
    {
        ClockedRig rig;
        QList<QByteArray> got;
        rig.handle->read([&got](const QByteArray &data) { got.append(data); });
        rig.device->sendNow(reportData({1}));
        rig.device->sendNow(reportData({2}));
        rig.device->sendNow(reportData({3}));

        QCOMPARE(got, QList<QByteArray>{reportData({1})});
        QCOMPARE(rig.handle->bufferedReports().size(), 2);
        // The clock has stood at 1000 throughout, so both buffered reports are young enough for
        // this read, and the older one, 2, has to come out first.
        rig.handle->read([&got](const QByteArray &data) { got.append(data); });
        QCOMPARE(got.last(), reportData({2}));
    }

    void fastForwardDropsReportsBeforeTheTime()
    {
        ClockedRig rig;
        for (qint64 at : {10, 20, 30}) {
            rig.nowMs = at;
            rig.device->sendNow(reportData({int(at)}));
        }
        // The given time itself is kept: with stamps 10, 20 and 30, a call with 20 drops just the
        // first.
        rig.handle->fastForwardGlobalBuffer(20);
        const auto &left = rig.handle->bufferedReports();
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.at(0).currTime, 20);
        QCOMPARE(left.at(0).message, reportData({20}));
        QCOMPARE(left.at(1).currTime, 30);
    }

    void timedReadTakesAReplyWithinTheTimeOut()
    {
        // The timed reads run on a plain LinkRig, because they wait in real time and a clock that
        // stands still would not match that.
        LinkRig rig;
        HidDeviceHandle &handle = rig.channel()->getHID();
        const QByteArray reply = reportData({0xAA, 3});
        // 400 ms lies inside the default time out of readP and the 600 ms of the next test lies
        // beyond it, so changing that default can break either test.
        rig.device->sendAfter(400, reply);
        QCOMPARE(QCoro::waitFor(handle.readP()), reply);
    }

    void timedReadEndsEmptyAndItsReaderSwallowsOneLateReport()
    {
        LinkRig rig;
        HidDeviceHandle &handle = rig.channel()->getHID();
        const QByteArray late = reportData({0xAA, 14});
        rig.device->sendAfter(600, late);

        QElapsedTimer waited;
        waited.start();
        // A time out is reported as an empty array, which is how a caller tells it from a reply.
        QCOMPARE(QCoro::waitFor(handle.readP()), QByteArray());
        QVERIFY2(waited.elapsed() >= 499, qPrintable(QString::number(waited.elapsed())));
        // Timing out does not withdraw the reader. It stays pending and will consume the next
        // report, even though nobody awaits it any more.
        QCOMPARE(handle.pendingReaderCount(), 1);

        // The late report goes to the stale reader and is neither buffered nor
        // handed to anyone; the one after it is buffered as usual.
        QTRY_COMPARE(handle.pendingReaderCount(), 0);
        QVERIFY(handle.bufferedReports().isEmpty());
        rig.device->sendNow(reportData({5}));
        QCOMPARE(handle.bufferedReports().size(), 1);
    }

    void timedReadPassesOverReportsItsFilterRejects()
    {
        LinkRig rig;
        HidDeviceHandle &handle = rig.channel()->getHID();
        QList<QByteArray> handled;
        handle.addListeners([&handled](const QByteArray &data) { handled.append(data); });
        rig.device->sendAfter(5, reportData({1}));
        rig.device->sendAfter(10, reportData({2}));
        // The filter turns down the first report and the read goes on waiting for the second. The
        // rejected report is used up rather than buffered, while the handler still sees both.
        const QByteArray got = QCoro::waitFor(handle.readP([](const QByteArray &data) { return data.at(0) == 2; }));
        QCOMPARE(got, reportData({2}));
        QCOMPARE(handled, (QList<QByteArray>{reportData({1}), reportData({2})}));
        QVERIFY(handle.bufferedReports().isEmpty());
    }

    void writeSendsByteZeroAsReportIdAndTheRestAsData_data()
    {
        QTest::addColumn<int>("reportId");
        QTest::newRow("report 0") << 0;
        QTest::newRow("report 5") << 5;
    }
    void writeSendsByteZeroAsReportIdAndTheRestAsData()
    {
        QFETCH(int, reportId);
        LinkRig rig;
        QByteArray frame(65, '\0');
        frame[0] = char(reportId);
        // The first and the last data byte are marked, so that a frame shifted by one or cut short
        // would not compare equal.
        frame[1] = char(0x55);
        frame[64] = char(0x77);
        QString error;
        QVERIFY(rig.channel()->getHID().hid_write(frame, &error));
        QCOMPARE(rig.device->frames(), QList<QByteArray>{frame});
    }

    void failedOpenFailsEveryWriteWithItsError()
    {
        LinkRig rig;
        rig.device->openError = QStringLiteral("Permission denied.");
        // The expectation has to be registered before the open that logs the warning. QTest also
        // fails the test if the message never comes, so this checks the logging too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("open failed: .*Permission denied\\.")));
        HidDeviceHandle &handle = rig.channel()->getHID();
        QVERIFY(!handle.isOpen());

        // The second attempt shows that the error is kept and given again: openCalls stays at 1,
        // so a write does not try to open the device once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            QVERIFY(!handle.hid_write(QByteArray(65, '\0'), &error));
            QCOMPARE(error, QStringLiteral("Permission denied."));
        }
        QVERIFY(rig.device->written.isEmpty());
        QCOMPARE(rig.device->openCalls, 1);
    }

    void anOpenDeviceIsNotOpenedAgainButStillRead()
    {
        LinkRig rig;
        QString unused;
        QVERIFY(rig.device->open(&unused));
        HidDeviceHandle &handle = rig.channel()->getHID();
        // The one call counted is the test's own. Fetching the handle must add none, and yet the
        // reports have to be connected, which the read below proves.
        QCOMPARE(rig.device->openCalls, 1);

        rig.device->sendAfter(10, reportData({7}));
        QCOMPARE(QCoro::waitFor(handle.readP()), reportData({7}));
    }

    void everyReportReachesBothTheQueueAndTheHandler()
    {
        ClockedRig rig;
        QList<QByteArray> handled, read;
        rig.handle->addListeners([&handled](const QByteArray &data) { handled.append(data); });
        rig.handle->read([&read](const QByteArray &data) { read.append(data); });
        rig.device->sendNow(reportData({1}));
        rig.device->sendNow(reportData({2}));

        QCOMPARE(read, QList<QByteArray>{reportData({1})});
        QCOMPARE(handled, (QList<QByteArray>{reportData({1}), reportData({2})}));
        // The first report went to the reader and the second found none, so one is buffered. Being
        // seen by the handler does not keep a report out of the buffer.
        QCOMPARE(rig.handle->bufferedReports().size(), 1);
    }

    void addListenersReplacesTheHandler()
    {
        ClockedRig rig;
        int first = 0, second = 0;
        rig.handle->addListeners([&first](const QByteArray &) { ++first; });
        // Despite the plural name there is a single handler, and the later call displaces the
        // earlier one.
        rig.handle->addListeners([&second](const QByteArray &) { ++second; });
        rig.device->sendNow(reportData({1}));
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void oneHandlePerAddress()
    {
        LinkRig rig;
        auto a = rig.channel();
        auto b = rig.channel();
        // Addresses are compared, not contents: two channels to one device must share the same
        // handle object, or each would open the device and hold its own buffer.
        QCOMPARE(&a->getHID(), &b->getHID());
        QCOMPARE(rig.device->openCalls, 1);
        QCOMPARE(rig.context.handle(LinkRig::address), &a->getHID());
    }

    void handleCopiesTheRegistryEntry()
    {
        LinkRig rig;
        auto dongle = std::make_shared<ScriptedHidDevice>(0xA8A5, 0x2002, QStringLiteral("USB DONGLE"));
        // The second device is registered under its own address before a channel to it is
        // requested, so the values below cannot come from the rig's default device.
        rig.add(QStringLiteral("address-2"), dongle);
        const HidDeviceHandle &handle = rig.channel(QStringLiteral("address-2"))->getHID();
        QCOMPARE(handle.vendorId(), 0xA8A5);
        QCOMPARE(handle.productId(), 0x2002);
        QCOMPARE(handle.productName(), std::optional<QString>(QStringLiteral("USB DONGLE")));
        QCOMPARE(handle.address(), QStringLiteral("address-2"));
    }
};

// The guiless main still creates a QCoreApplication, which the timers and awaited reads need for
// their event loop.
QTEST_GUILESS_MAIN(TestHidDeviceHandle)
#include "tst_hiddevicehandle.moc"
