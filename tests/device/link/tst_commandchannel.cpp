/*
 * Runs command channels against a scripted device and checks queueing, padding, reply matching and
 * failure handling. A command joins the queue of its address, is written as a 65-byte frame, and
 * ends with the reply or, after a time-out, with an empty array. QCoro::waitFor spins the event
 * loop, which lets the timers deliver the scripted answers. The waits run in real time, and
 * answers at 400 and 600 ms fall on either side of the time-out.
 */
#include "LinkRig.h"

#include "device/link/CommandChannel.h"
#include "device/link/HidDeviceHandle.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// The array is exactly as long as the list, with no padding, because filling up to the frame size
// is the channel's work.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

// Answers each frame with 170, its command code and `tag`, the frame's byte 3.
ScriptedHidDevice::Responder echoAfter(int delayMs)
{
    // The report ID is byte 0 and the command code byte 2. Reading byte 3 of a three-byte command
    // works only because the channel has filled the frame up first.
    return [delayMs](const QByteArray &frame) {
        return ScriptedHidDevice::Answer{reportData({0xAA, quint8(frame.at(2)), quint8(frame.at(3))}), delayMs};
    };
}

// Sends `command` and hands its reply to `then` the moment the caller goes on.
QCoro::Task<> sendThen(CommandChannel &channel, QByteArray command, std::function<void(const QByteArray &)> then)
{
    // The callback runs directly in the resumed coroutine, so it sees the moment at which a caller
    // goes on. The channel is held by reference and must outlive the task, while the command and
    // the callback live in the coroutine itself.
    then(co_await channel.sendDeviceData(std::move(command)));
}

} // namespace

class TestCommandChannel : public QObject
{
    Q_OBJECT

private slots:
    void shortCommandIsZeroFilledTo65Bytes()
    {
        LinkRig rig;
        rig.device->acknowledgeEveryFrame();
        // The last byte is not zero, so losing the end of the command would show up against the
        // padding.
        const QByteArray command = bytes({0, 85, 48, 165, 11, 46, 1, 1, 1, 0, 7});
        QCOMPARE(command.size(), 11);
        QCoro::waitFor(rig.channel()->sendDeviceData(command));

        QCOMPARE(rig.device->written.size(), 1);
        const QByteArray frame = rig.device->written.first().frame;
        QCOMPARE(frame.size(), 65);
        QCOMPARE(frame.left(11), command);
        QCOMPARE(frame.mid(11), QByteArray(54, '\0'));
    }

    void replyIsTheNextInputReport()
    {
        LinkRig rig;
        rig.device->responder = echoAfter(5);
        const QByteArray reply = QCoro::waitFor(rig.channel()->sendDeviceData(bytes({0, 85, 3, 42})));
        QCOMPARE(reply, reportData({0xAA, 3, 42}));
    }

    void backToBackCommandsWaitForTheReplyBeforeTheNextWrite()
    {
        LinkRig rig;
        rig.device->responder = echoAfter(100);
        // Holds the number of frames written at the time of each report. A second frame sent too
        // early would make the first number 2.
        QList<qsizetype> framesWrittenAtReply;
        connect(rig.device.get(), &HidDevice::inputReport, this,
                [&] { framesWrittenAtReply.append(rig.device->written.size()); });

        auto channel = rig.channel();
        // Both commands are issued before the event loop runs again, so the second has to wait in
        // the queue behind the first.
        auto first = channel->sendDeviceData(bytes({0, 85, 14, 1}));
        auto second = channel->sendDeviceData(bytes({0, 85, 8, 2}));
        QCOMPARE(QCoro::waitFor(first), reportData({0xAA, 14, 1}));
        QCOMPARE(QCoro::waitFor(second), reportData({0xAA, 8, 2}));
        // When each reply came, only its own frame had been written.
        QCOMPARE(framesWrittenAtReply, (QList<qsizetype>{1, 2}));
    }

    void commandsReachTheWireInCallOrder()
    {
        LinkRig rig;
        rig.device->responder = echoAfter(1);
        auto channel = rig.channel();
        auto other = rig.channel(); // a second channel of the address shares the queue
        std::vector<QCoro::Task<QByteArray>> tasks;
        // Odd tags go through one channel and even tags through the other. The echoed tag tells
        // which command a reply belongs to.
        for (int tag = 1; tag <= 5; ++tag)
            tasks.push_back((tag % 2 ? channel : other)->sendDeviceData(bytes({0, 85, 9, tag})));
        for (int tag = 1; tag <= 5; ++tag)
            QCOMPARE(QCoro::waitFor(tasks[tag - 1]), reportData({0xAA, 9, tag}));

        QList<int> order;
        for (const QByteArray &frame : rig.device->frames())
            order.append(frame.at(3));
        QCOMPARE(order, (QList<int>{1, 2, 3, 4, 5}));
        // Once the last reply is in, the shared queue must be idle and empty, or a later command
        // would not start cleanly.
        QVERIFY(!channel->commandQueueWrapper().isFlushing);
        QVERIFY(channel->commandQueueWrapper().commandQueue.isEmpty());
    }

    void replyWithinTheTimeOutIsTaken()
    {
        LinkRig rig;
        rig.device->responder = echoAfter(400);
        QCOMPARE(QCoro::waitFor(rig.channel()->sendDeviceData(bytes({0, 85, 3, 1}))), reportData({0xAA, 3, 1}));
    }

    void lateReplyIsNotTakenByTheNextCommand()
    {
        LinkRig rig;
        rig.device->responder = echoAfter(600);
        auto channel = rig.channel();
        // The time-out ends the command with an empty array but leaves its reader waiting. The
        // answer due at 600 ms then goes to that reader.
        QCOMPARE(QCoro::waitFor(channel->sendDeviceData(bytes({0, 85, 3, 1}))), QByteArray());

        // The reply to the first command arrives; the next command, issued
        // after it, gets its own reply.
        QTRY_COMPARE(channel->getHID().pendingReaderCount(), 0);
        // The old reader is used up by now, so the new command's reader is first in line for this
        // quick answer.
        rig.device->responder = echoAfter(5);
        QCOMPARE(QCoro::waitFor(channel->sendDeviceData(bytes({0, 85, 14, 2}))), reportData({0xAA, 14, 2}));
    }

    void strayReportsBeforeTheNextCommandAreDropped()
    {
        LinkRig rig;
        qint64 nowMs = 0;
        // The clock stands still unless the test moves it. The command below still times out, so
        // that wait does not depend on this clock.
        rig.context.setClock([&nowMs] { return nowMs; });
        auto channel = rig.channel();
        QCOMPARE(QCoro::waitFor(channel->sendDeviceData(bytes({0, 85, 3, 1}))), QByteArray());

        // The late reply goes to the timed-out reader; a second report after
        // it is buffered, and dropped by the next command's read.
        rig.device->sendNow(reportData({0xAA, 3, 1}));
        rig.device->sendNow(reportData({0xAA, 0xED, 1}));
        // One report and not two: the first went to the reader left over from the timed-out
        // command.
        QCOMPARE(channel->getHID().bufferedReports().size(), 1);
        // Without this step the buffered report and the next command would fall in the same
        // millisecond, and neither could be told to be the older.
        ++nowMs;

        rig.device->responder = echoAfter(5);
        QCOMPARE(QCoro::waitFor(channel->sendDeviceData(bytes({0, 85, 14, 2}))), reportData({0xAA, 14, 2}));
        QVERIFY(channel->getHID().bufferedReports().isEmpty());
    }

    // Four of the five reports start with 170 just as a reply does, so that byte alone cannot tell
    // them apart. In those rows byte 1 differs from the code of the waiting command, for example
    // 250 against 14.
    void mousesOwnReportsAreNotTakenAsReplies_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("ownReport");
        QTest::newRow("DPI change during a settings read") << 14 << reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 2}, {10, 4}});
        QTest::newRow("lighting change during a version query") << 3 << reportWith({{0, 170}, {1, 250}, {8, 17}, {9, 1}});
        QTest::newRow("battery change during a key table read") << 8 << reportWith({{0, 170}, {1, 48}, {8, 50}});
        QTest::newRow("status during a settings write") << 15 << reportWith({{0, 170}, {1, 237}, {8, 1}});
        QTest::newRow("match during a macro piece") << 13 << reportData({19, 226});
    }
    void mousesOwnReportsAreNotTakenAsReplies()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, ownReport);
        LinkRig rig;
        rig.device->responder = echoAfter(50);
        // Due at 10 ms, the mouse's own report comes well before the real answer at 50 ms. A
        // reader that took whatever came next would return the wrong one.
        rig.device->sendAfter(10, ownReport);
        QCOMPARE(QCoro::waitFor(rig.channel()->sendDeviceData(bytes({0, 85, command, 1}))), reportData({0xAA, command, 1}));
    }

    // The mouse may send its own report right behind a reply, in one pass of
    // the event loop. The caller sees the state of the reply before anyone
    // hears of the report, as on the wire; and every listener, including one
    // connected after the channel, has had the reply before the caller goes on.
    void callerGoesOnAfterEveryListenerAndBeforeTheNextReport()
    {
        LinkRig rig;
        const QByteArray reply = reportData({0xAA, 14, 1});
        const QByteArray ownReport = reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 2}, {10, 4}});
        ScriptedHidDevice &device = *rig.device;
        // Returns no scripted answer and sets its own timer instead, so that both reports leave in
        // a single callback. Two calls of sendAfter would use two callbacks and could let the
        // caller run in between.
        device.responder = [&](const QByteArray &) -> std::optional<ScriptedHidDevice::Answer> {
            QTimer::singleShot(5, &device, [&] {
                device.sendNow(reply);
                device.sendNow(ownReport);
            });
            return std::nullopt;
        };
        auto channel = rig.channel();
        QStringList log;
        const auto name = [&](const QByteArray &data) {
            return data == reply ? QStringLiteral("reply") : QStringLiteral("own report");
        };
        channel->getHID().addListeners([&](const QByteArray &data) { log.append(QStringLiteral("handler: ") + name(data)); });
        QObject laterListener;
        // This connection is made after the channel exists, so it stands behind the channel's own
        // in the signal's order.
        connect(&device, &HidDevice::inputReport, &laterListener,
                [&](const QByteArray &data) { log.append(QStringLiteral("later listener: ") + name(data)); });

        QCoro::waitFor(sendThen(*channel, bytes({0, 85, 14, 1}),
                                [&](const QByteArray &got) { log.append(QStringLiteral("caller: ") + name(got)); }));
        // The wait may end before the second report has been handed out, so the log gets time to
        // fill. Two listeners times two reports plus one caller make five lines.
        QTRY_COMPARE(log.size(), 5);
        QCOMPARE(log, (QStringList{"handler: reply", "later listener: reply", "caller: reply",
                                   "handler: own report", "later listener: own report"}));
    }

    void batteryQueryTakesTheBatteryReport()
    {
        LinkRig rig;
        // The same layout counts as the mouse's own report while another command waits. Here byte
        // 1, 48, is the code of the command itself, so it is the reply.
        const QByteArray battery = reportWith({{0, 170}, {1, 48}, {8, 50}});
        rig.device->answerEveryFrame(battery, 10);
        QCOMPARE(QCoro::waitFor(rig.channel()->sendDeviceData(bytes({0, 85, 48, 165}))), battery);
    }

    void silentDeviceEndsEachCommandEmptyAfterTheTimeOut()
    {
        LinkRig rig;
        auto channel = rig.channel();
        auto first = channel->sendDeviceData(bytes({0, 85, 3}));
        auto second = channel->sendDeviceData(bytes({0, 85, 14}));
        QCOMPARE(QCoro::waitFor(first), QByteArray());
        QCOMPARE(QCoro::waitFor(second), QByteArray());

        QCOMPARE(rig.device->written.size(), 2);
        // The second frame may go out only when the first command has timed out. Division drops
        // the fraction, so a gap of 499.9 ms counts as 499.
        const qint64 gapMs = (rig.device->written[1].atNs - rig.device->written[0].atNs) / 1000000;
        QVERIFY2(gapMs >= 499, qPrintable(QString::number(gapMs)));
    }

    void garbageReplyIsHandedOverAsItCame()
    {
        LinkRig rig;
        // The noise starts with 11, 48, 85, so it has neither the reply marker nor the command
        // code. It is still returned unchanged: checking the content is left to the caller.
        QByteArray noise(64, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 37 + 11) & 0xFF);
        rig.device->answerEveryFrame(noise, 3);
        QCOMPARE(QCoro::waitFor(rig.channel()->sendDeviceData(bytes({0, 85, 3}))), noise);
    }

    void failedWriteIsLoggedOnceAndEndsLikeNoReply()
    {
        LinkRig rig;
        rig.device->unplugged = true;
        auto channel = rig.channel();
        const QRegularExpression writeFailed(QStringLiteral("^write failed: address-1 The device has been unplugged\\.$"));
        // Each call accounts for one message, and a message that never comes fails the test. Two
        // calls therefore demand one warning for each of the two commands.
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        QTest::ignoreMessage(QtWarningMsg, writeFailed);
        auto first = channel->sendDeviceData(bytes({0, 85, 3}));
        auto second = channel->sendDeviceData(bytes({0, 85, 14}));
        QCOMPARE(QCoro::waitFor(first), QByteArray());
        QCOMPARE(QCoro::waitFor(second), QByteArray());
        // The scripted device refuses before it records a frame, so nothing is listed.
        QVERIFY(rig.device->written.isEmpty());
    }

    void oversizedCommandIsNotSent()
    {
        LinkRig rig;
        rig.device->acknowledgeEveryFrame();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("command of 66 bytes")));
        // One byte above the 65 of a frame. The command ends empty, as after a time-out, and the
        // device sees no cut-off version of it.
        QCOMPARE(QCoro::waitFor(rig.channel()->sendDeviceData(QByteArray(66, '\x55'))), QByteArray());
        QVERIFY(rig.device->written.isEmpty());
    }

    void unknownAddressGetsNoChannel()
    {
        LinkRig rig;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no registered device")));
        QVERIFY(!rig.channel(QStringLiteral("nowhere")));
    }

    void channelReportsTheDeviceIds()
    {
        LinkRig rig;
        auto channel = rig.channel();
        QCOMPARE(channel->getVendorIdId(), 0xA8A4);
        QCOMPARE(channel->getProductId(), 0x1001);
        QCOMPARE(channel->address(), LinkRig::address);
    }

    void addressesHaveSeparateQueues()
    {
        LinkRig rig;
        auto second = std::make_shared<ScriptedHidDevice>(0xA8A5, 0x2002);
        rig.add(QStringLiteral("address-2"), second);
        rig.device->responder = echoAfter(300);
        second->responder = echoAfter(10);

        // The channel pointer is dropped at the end of this statement while its command is still
        // waiting, so the running command cannot depend on the caller keeping it.
        auto slow = rig.channel()->sendDeviceData(bytes({0, 85, 3, 1}));
        auto fast = rig.channel(QStringLiteral("address-2"))->sendDeviceData(bytes({0, 85, 3, 2}));
        QCOMPARE(QCoro::waitFor(fast), reportData({0xAA, 3, 2}));
        // The other address's command is still waiting for its reply.
        QCOMPARE(rig.device->written.size(), 1);
        // With one common queue, the fast command would have had to wait out the 300 ms first.
        QVERIFY(!slow.isReady());
        QCOMPARE(QCoro::waitFor(slow), reportData({0xAA, 3, 1}));
    }

    void writeAndReadBypassTheQueue()
    {
        LinkRig rig;
        rig.device->responder = echoAfter(5);
        auto channel = rig.channel();
        // This call writes and waits for the reply by itself. The read below writes nothing and
        // takes the next report, even one without the 170 marker.
        QCOMPARE(QCoro::waitFor(channel->webhid_write_command(bytes({0, 85, 3, 4}))), reportData({0xAA, 3, 4}));
        rig.device->sendAfter(5, reportData({1}));
        QCOMPARE(QCoro::waitFor(channel->webhid_read_command()), reportData({1}));
        QVERIFY(!channel->commandQueueWrapper().isFlushing);
    }

    void commandsFinishWhenTheContextGoesFirst()
    {
        auto rig = std::make_unique<LinkRig>();
        // Keeps the device alive after the rig is gone. Its answer timers are tied to it and would
        // be cancelled if it were destroyed.
        auto device = rig->device;
        device->responder = echoAfter(20);
        auto channel = rig->channel();
        auto first = channel->sendDeviceData(bytes({0, 85, 3, 1}));
        auto second = channel->sendDeviceData(bytes({0, 85, 3, 2}));
        // At this point the first command waits for its reply and the second has not been written.
        // Both must still finish with no channel pointer, context or registry left in the test.
        channel.reset();
        rig.reset();
        QCOMPARE(QCoro::waitFor(first), reportData({0xAA, 3, 1}));
        QCOMPARE(QCoro::waitFor(second), reportData({0xAA, 3, 2}));
    }
};

QTEST_GUILESS_MAIN(TestCommandChannel)
#include "tst_commandchannel.moc"
