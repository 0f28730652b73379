/*
 * Checks how raw report bytes become typed values and how those values reach the callbacks set on
 * a mouse object. The table-driven test hands bytes straight to the decoder; the other tests send
 * them from the rig's device through the channel to a ConnectedMouse, which picks a listener by
 * name. Results are checked right after each send, without running an event loop, so delivery has
 * to be finished when sendNow returns. Each test builds its own rig, so listeners and received
 * reports don't carry over.
 */
#include "LinkRig.h"

#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceReport.h"

#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

// Lets QTest store the expected value in a data column and QFETCH read it back. It has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(std::optional<pelmar::DeviceReport>)

namespace {

// Every report a listener got, with the listener's name.
struct Received
{
    // Holds the tag given to listen(), which can differ from the name the mouse looks up, so two
    // listeners under one name can be told apart.
    QString listener;
    DeviceReport report;
};

} // namespace

class TestDeviceReports : public QObject
{
    Q_OBJECT

private:
    // The channel comes from the base class, so it exists before the mouse is built on it and
    // outlives it.
    struct MouseRig : LinkRig
    {
        std::unique_ptr<ConnectedMouse> mouse = std::make_unique<ConnectedMouse>(channel());
        QList<Received> received;

        void listen(const QString &name, const QString &tag)
        {
            // The callback keeps a pointer to this rig, so a rig must stay where it was built once
            // it listens.
            mouse->onListeners.append({name, [this, tag](const DeviceReport &report) { received.append({tag, report}); }});
        }
        void listenToAll()
        {
            for (QLatin1String name : {listener::statu, listener::mouseLight, listener::battery, listener::mouseStatus,
                                       listener::match})
                listen(name, name);
        }
    };

private slots:
    // Each pair is a byte position and its value. Bytes 0 and 1 tell the kind of report; for 170
    // and 250, byte 8 then chooses between DPI, lighting and kinds that decode to nothing.
    void decodesTheKnownReports_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<std::optional<DeviceReport>>("expected");
        // Wraps a plain report twice, into the variant and then the optional, because a row's
        // value must have exactly the column's type.
        auto some = [](DeviceReport r) { return std::optional<DeviceReport>(r); };
        // Level and rate count from 1 on the wire and from 0 in the report: bytes 3 and 4 give 2
        // and 3. The lighting value below stays as sent.
        QTest::newRow("DPI level and report rate") << reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 3}, {10, 4}})
                                                   << some(StatusReport{2, 3});
        QTest::newRow("lighting") << reportWith({{0, 170}, {1, 250}, {8, 17}, {9, 6}}) << some(LightReport{6});
        QTest::newRow("state change of another kind") << reportWith({{0, 170}, {1, 250}, {8, 18}, {9, 3}})
                                                      << std::optional<DeviceReport>();
        QTest::newRow("battery") << reportWith({{0, 170}, {1, 48}, {8, 77}, {9, 1}}) << some(BatteryReport{77, 1});
        QTest::newRow("status") << reportWith({{0, 170}, {1, 237}, {8, 1}}) << some(MouseStatusReport{1});
        QTest::newRow("match with content") << reportWith({{0, 19}, {1, 226}, {2, 9}, {40, 200}}) << some(MatchReport{});
        // A match carries no values, so its two leading bytes are enough.
        QTest::newRow("match of two bytes") << QByteArray("\x13\xE2", 2) << some(MatchReport{});
        // Shares the first byte 170 with the reports, so the second byte has to rule it out.
        QTest::newRow("key table reply") << reportWith({{0, 170}, {1, 8}}) << std::optional<DeviceReport>();
        QTest::newRow("empty") << QByteArray() << std::optional<DeviceReport>();
        QTest::newRow("status without its byte") << QByteArray("\xAA\xED", 2) << std::optional<DeviceReport>();
        // left(9) keeps bytes 0 to 8: the level 50 is there, the charging byte 9 is not, and no
        // half-filled report may come out.
        QTest::newRow("battery cut before charging byte") << reportWith({{0, 170}, {1, 48}, {8, 50}}).left(9)
                                                          << std::optional<DeviceReport>();
        // Here bytes 0 to 9 remain, so the level is present and the rate in byte 10 is missing.
        QTest::newRow("DPI report cut before the rate byte") << reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 3}}).left(10)
                                                              << std::optional<DeviceReport>();
    }
    void decodesTheKnownReports()
    {
        QFETCH(QByteArray, data);
        QFETCH(std::optional<DeviceReport>, expected);
        QVERIFY(decodeDeviceReport(data) == expected);
    }

    void eachReportGoesToItsListener()
    {
        MouseRig rig;
        rig.listenToAll();
        rig.device->sendNow(reportWith({{0, 170}, {1, 250}, {8, 17}, {9, 4}}));
        rig.device->sendNow(reportWith({{0, 170}, {1, 48}, {8, 90}, {9, 0}}));
        rig.device->sendNow(reportWith({{0, 170}, {1, 237}, {8, 2}}));
        rig.device->sendNow(reportWith({{0, 19}, {1, 226}, {5, 5}}));
        // Decodes to nothing, so five sends leave four entries.
        rig.device->sendNow(reportWith({{0, 170}, {1, 250}, {8, 18}}));

        QCOMPARE(rig.received.size(), 4);
        QCOMPARE(rig.received[0].listener, QStringLiteral("mouse_light"));
        QVERIFY(rig.received[0].report == DeviceReport(LightReport{4}));
        QCOMPARE(rig.received[1].listener, QStringLiteral("battery"));
        QVERIFY(rig.received[1].report == DeviceReport(BatteryReport{90, 0}));
        QCOMPARE(rig.received[2].listener, QStringLiteral("mouse_status"));
        QVERIFY(rig.received[2].report == DeviceReport(MouseStatusReport{2}));
        QCOMPARE(rig.received[3].listener, QStringLiteral("match"));
        QVERIFY(rig.received[3].report == DeviceReport(MatchReport{}));
    }

    void statusGoesToTheListenerThenToTheDpiCallback()
    {
        MouseRig rig;
        QStringList calls;
        rig.mouse->onListeners.append({QStringLiteral("statu"), [&calls](const DeviceReport &report) {
                                           const auto status = std::get<StatusReport>(report);
                                           calls.append(QStringLiteral("statu %1 %2").arg(status.dpi).arg(status.reportRate));
                                       }});
        rig.mouse->onChangeDpiAndReportRate = [&calls](int dpi, int rate) {
            calls.append(QStringLiteral("callback %1 %2").arg(dpi).arg(rate));
        };
        // The listener runs before the callback, and both get the same converted numbers.
        rig.device->sendNow(reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 3}, {10, 4}}));
        QCOMPARE(calls, (QStringList{QStringLiteral("statu 2 3"), QStringLiteral("callback 2 3")}));

        // Cleared by the screen that set it: only the listener is left.
        rig.mouse->onChangeDpiAndReportRate = nullptr;
        // The lowest wire values, 1 and 1, become 0 and 0.
        rig.device->sendNow(reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 1}, {10, 1}}));
        QCOMPARE(calls.last(), QStringLiteral("statu 0 0"));
        QCOMPARE(calls.size(), 3);
    }

    void dpiCallbackRunsWithoutAStatusListener()
    {
        MouseRig rig;
        QList<int> got;
        rig.mouse->onChangeDpiAndReportRate = [&got](int dpi, int rate) { got << dpi << rate; };
        rig.device->sendNow(reportWith({{0, 170}, {1, 250}, {8, 16}, {9, 6}, {10, 2}}));
        QCOMPARE(got, (QList<int>{5, 1}));
    }

    void onlyTheFirstListenerOfANameIsCalled()
    {
        MouseRig rig;
        rig.listen(QStringLiteral("battery"), QStringLiteral("first"));
        rig.listen(QStringLiteral("battery"), QStringLiteral("second"));
        rig.device->sendNow(reportWith({{0, 170}, {1, 48}, {8, 50}}));
        rig.device->sendNow(reportWith({{0, 170}, {1, 48}, {8, 49}}));
        QCOMPARE(rig.received.size(), 2);
        QCOMPARE(rig.received[0].listener, QStringLiteral("first"));
        QCOMPARE(rig.received[1].listener, QStringLiteral("first"));

        // Removal is by name and takes both entries; otherwise the second would step in as the new
        // first and the count would grow.
        rig.mouse->removeListeners(QStringLiteral("battery"));
        rig.device->sendNow(reportWith({{0, 170}, {1, 48}, {8, 48}}));
        QCOMPARE(rig.received.size(), 2);
    }

    void aListenerMayRemoveItselfWhileCalled()
    {
        MouseRig rig;
        int calls = 0;
        // The entry is taken out of the list while its own callback runs, so dispatch must not
        // depend on that entry afterwards. The counter is raised before the removal, while the
        // captures are certainly still there.
        rig.mouse->onListeners.append({QStringLiteral("mouse_status"), [&rig, &calls](const DeviceReport &) {
                                           ++calls;
                                           rig.mouse->removeListeners(QStringLiteral("mouse_status"));
                                       }});
        rig.listen(QStringLiteral("mouse_status"), QStringLiteral("after"));
        rig.device->sendNow(reportWith({{0, 170}, {1, 237}, {8, 1}}));
        rig.device->sendNow(reportWith({{0, 170}, {1, 237}, {8, 0}}));
        QCOMPARE(calls, 1);
        QCOMPARE(rig.received.size(), 0); // removed too: it shares the name
    }

    void aNewerMouseObjectTakesOverTheDecoder()
    {
        MouseRig rig;
        rig.listen(QStringLiteral("mouse_light"), QStringLiteral("older"));
        // Both objects sit on one channel and the older one is still alive with its listener, yet
        // the report must reach just the newer.
        ConnectedMouse newer(rig.channel());
        int newerCalls = 0;
        newer.onListeners.append({QStringLiteral("mouse_light"), [&newerCalls](const DeviceReport &) { ++newerCalls; }});
        rig.device->sendNow(reportWith({{0, 170}, {1, 250}, {8, 17}, {9, 1}}));
        QCOMPARE(newerCalls, 1);
        QVERIFY(rig.received.isEmpty());
    }

    void reportsAfterTheMouseObjectIsGoneAreDropped()
    {
        MouseRig rig;
        rig.listenToAll();
        // The channel and the device outlive the mouse, so a later report must not call into the
        // destroyed object.
        rig.mouse.reset();
        rig.device->sendNow(reportWith({{0, 170}, {1, 48}, {8, 50}}));
        QVERIFY(rig.received.isEmpty());
    }
};

// Runs the tests without a GUI. The moc include after it is needed because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestDeviceReports)
#include "tst_devicereports.moc"
