#include "SessionRig.h"

#include "device/link/MouseProtocol.h"
#include "session/BatteryToolTip.h"
#include "session/BatteryWatch.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using pelmar::BatteryWatch;
using pelmar::sim::MouseFirmware;
using pelmar::sim::SimulatedMousePreset;

namespace {

// The watch over a rig's mice, with the command bytes of every frame each
// simulated mouse takes, in order.
struct WatchRig : SessionRig
{
    explicit WatchRig(const QString &lang = pelmar::LanguageService::english)
        : SessionRig(lang)
    {
    }

    MouseFirmware *addWatchedMouse(const SimulatedMousePreset &preset)
    {
        MouseFirmware *firmware = addMouse(preset);
        QObject::connect(firmware, &MouseFirmware::frameReceived, firmware,
                         [this, firmware](const QByteArray &data) { commands[firmware].append(quint8(data.at(1))); });
        return firmware;
    }

    int batteryQueries(MouseFirmware *firmware) const
    {
        return int(commands.value(firmware).count(pelmar::protocol::command::battery));
    }

    QString toolTip() const { return pelmar::batteryToolTip(watch.mice(), i18n); }

    BatteryWatch watch{registry, link};
    QHash<MouseFirmware *, QList<quint8>> commands;
};

// Counts the ticks of a timer of `interval`, to let the watch's own timer
// come round a number of times without sleeping.
struct Ticks
{
    explicit Ticks(std::chrono::milliseconds interval)
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { ++count; });
        timer.start(interval);
    }
    QTimer timer;
    int count = 0;
};

// Connects the session while the test goes on; `connected` is set at the end.
QCoro::Task<> connectInBackground(pelmar::DeviceSession &session, std::optional<bool> &connected)
{
    QList<pelmar::HidDeviceFilter> filters{pelmar::DeviceSession::configInterfaceFilter};
    connected = co_await session.connectMouse(std::move(filters));
}

struct Step
{
    int level;
    bool charging;
    int warningsAfter; // warnings counted from the start, after this step
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestBatteryWatch : public QObject
{
    Q_OBJECT

private slots:
    void asksEachMouseAtStartAndShowsItsLevel_data();
    void asksEachMouseAtStartAndShowsItsLevel();
    void toolTipFollowsTheMousesOwnReports_data();
    void toolTipFollowsTheMousesOwnReports();
    void lowBatteryWarnsOncePerDischarge_data();
    void lowBatteryWarnsOncePerDischarge();
    void asksAgainEveryInterval();
    void noQueryWhileAFlowIsMarked();
    void connectFlowKeepsItsCommandsTogether();
    void settingsPageKeepsItsBatteryListener();
    void followsPluggingAndUnplugging();
    void mouseThatDoesNotAnswerIsListedWithoutLevel();
};

void TestBatteryWatch::asksEachMouseAtStartAndShowsItsLevel_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en_US") << "en_US" << "Pelmar\nUSB DONGLE: 64 %\n%1: 100 % (charging)";
    QTest::newRow("zh_CN") << "zh_CN" << "Pelmar\nUSB DONGLE：64 %\n%1：100 %（充电中）";
}

void TestBatteryWatch::asksEachMouseAtStartAndShowsItsLevel()
{
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    WatchRig rig(lang);
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    MouseFirmware *cable = rig.addWatchedMouse(SimulatedMousePreset::cable());
    dongle->changeBattery(64, false);
    cable->changeBattery(100, true);
    QTest::qWait(0); // let those unsolicited reports go by before anyone listens

    QCOMPARE(rig.toolTip(), QStringLiteral("Pelmar"));
    rig.watch.start();
    QCOMPARE(rig.watch.mice().size(), 2);
    QTRY_COMPARE(rig.toolTip(), expected.arg(SimulatedMousePreset::cable().productName));
    QCOMPARE(rig.batteryQueries(dongle), 1);
    QCOMPARE(rig.batteryQueries(cable), 1);
    QVERIFY(dongle->protocolErrors().isEmpty());
}

void TestBatteryWatch::toolTipFollowsTheMousesOwnReports_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("charging");
    QTest::addColumn<QString>("line");
    QTest::newRow("lower") << 37 << false << "USB DONGLE: 37 %";
    QTest::newRow("charging") << 38 << true << "USB DONGLE: 38 % (charging)";
    QTest::newRow("full, charger still in") << 100 << true << "USB DONGLE: 100 % (charging)";
    // A sleeping mouse behind its receiver reports 0: the last level stays.
    QTest::newRow("zero tells nothing") << 0 << false << "USB DONGLE: 80 %";
}

void TestBatteryWatch::toolTipFollowsTheMousesOwnReports()
{
    QFETCH(int, level);
    QFETCH(bool, charging);
    QFETCH(QString, line);
    WatchRig rig;
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    dongle->changeBattery(80, false);
    QTest::qWait(0);
    rig.watch.start();
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: 80 %"));

    QSignalSpy changed(&rig.watch, &BatteryWatch::changed);
    dongle->changeBattery(level, charging);
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar\n") + line);
    if (level == 0) {
        // Nothing changed, so nothing was announced either.
        QTest::qWait(0);
        QCOMPARE(changed.count(), 0);
    }
    // Reports the mouse sends by itself cost no query.
    QCOMPARE(rig.batteryQueries(dongle), 1);
}

void TestBatteryWatch::lowBatteryWarnsOncePerDischarge_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("once at 10, not at 9, again after a charge and a new discharge")
        << QList<Step>{{50, false, 0}, {10, false, 1}, {9, false, 1}, {8, false, 1},
                       {9, true, 1},   {60, true, 1},  {60, false, 1}, {10, false, 2}, {9, false, 2}};
    QTest::newRow("plugging the charger in at 5 re-arms")
        << QList<Step>{{5, false, 1}, {5, true, 1}, {5, false, 2}};
    QTest::newRow("rising above 10 re-arms without a charge")
        << QList<Step>{{10, false, 1}, {11, false, 1}, {10, false, 2}};
    QTest::newRow("11 is not low") << QList<Step>{{11, false, 0}, {12, false, 0}};
    QTest::newRow("low while charging is no warning") << QList<Step>{{3, true, 0}, {10, true, 0}};
    QTest::newRow("zero tells nothing") << QList<Step>{{50, false, 0}, {0, false, 0}};
}

void TestBatteryWatch::lowBatteryWarnsOncePerDischarge()
{
    QFETCH(QList<Step>, steps);
    WatchRig rig;
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    QSignalSpy warnings(&rig.watch, &BatteryWatch::lowBattery);
    rig.watch.start();
    QTRY_COMPARE(rig.watch.mice().value(0).level, std::optional<int>(dongle->batteryLevel()));

    // A report of the new state, then a report that surely comes after it:
    // when that one has arrived, the step's warnings have been counted.
    for (const Step &step : steps) {
        QSignalSpy reports(dongle, &MouseFirmware::reportSent);
        dongle->changeBattery(step.level, step.charging);
        dongle->sendStatus(1);
        QTRY_COMPARE(reports.count(), 2);
        QVERIFY2(warnings.count() == step.warningsAfter,
                 qPrintable(QStringLiteral("after %1 %%%2: %3 warnings, expected %4")
                                .arg(step.level)
                                .arg(step.charging ? QStringLiteral(" charging") : QString())
                                .arg(warnings.count())
                                .arg(step.warningsAfter)));
    }
    for (const QList<QVariant> &warning : std::as_const(warnings)) {
        QCOMPARE(warning.at(0).toString(), QStringLiteral("USB DONGLE"));
        QVERIFY(warning.at(1).toInt() <= BatteryWatch::lowLevel);
    }
}

void TestBatteryWatch::asksAgainEveryInterval()
{
    WatchRig rig;
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    rig.watch.setQueryInterval(30ms);
    rig.watch.start();
    QTRY_VERIFY(rig.batteryQueries(dongle) >= 4);
    // Only battery queries: the watch asks nothing else of the mouse.
    for (quint8 command : rig.commands.value(dongle))
        QCOMPARE(command, pelmar::protocol::command::battery);
    QVERIFY(dongle->protocolErrors().isEmpty());
}

void TestBatteryWatch::noQueryWhileAFlowIsMarked()
{
    WatchRig rig;
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    const auto channel = pelmar::CommandChannel::create(
        rig.link, rig.registry.registerDevice(rig.backend.device(dongle)).address);
    rig.watch.setQueryInterval(5ms);
    rig.watch.setRetryInterval(5ms);
    {
        const pelmar::FlowMark flow = channel->markFlow();
        QVERIFY(!channel->isIdle());
        rig.watch.start();
        Ticks ticks(5ms);
        QTRY_VERIFY(ticks.count >= 10);
        QCOMPARE(rig.batteryQueries(dongle), 0);
    }
    QVERIFY(channel->isIdle());
    // The question put off is asked once the flow has ended.
    QTRY_VERIFY(rig.batteryQueries(dongle) >= 1);
}

void TestBatteryWatch::connectFlowKeepsItsCommandsTogether()
{
    WatchRig rig;
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    dongle->setReplyLatency(15);
    rig.watch.start();
    QTRY_COMPARE(rig.batteryQueries(dongle), 1);
    QTRY_VERIFY(rig.watch.mice().value(0).level.has_value());

    // From now on the watch would ask at every turn it gets.
    rig.watch.setQueryInterval(1ms);
    rig.watch.setRetryInterval(1ms);
    std::optional<bool> connected;
    connectInBackground(*rig.session, connected);
    QTRY_VERIFY_WITH_TIMEOUT(connected.has_value(), 10000);
    QVERIFY(*connected);
    QTRY_VERIFY(rig.batteryQueries(dongle) >= 4);

    // The connect flow's version, battery, button table and settings reads
    // reached the mouse back to back: no question of the watch in between.
    const QList<quint8> commands = rig.commands.value(dongle);
    const qsizetype version = commands.indexOf(pelmar::protocol::command::version);
    QVERIFY(version > 0);
    QCOMPARE(commands.mid(version, 4),
             (QList<quint8>{pelmar::protocol::command::version, pelmar::protocol::command::battery,
                            pelmar::protocol::command::keyTableRead, pelmar::protocol::command::settingsRead}));
    QVERIFY(dongle->protocolErrors().isEmpty());
}

void TestBatteryWatch::settingsPageKeepsItsBatteryListener()
{
    WatchRig rig;
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    QVERIFY(rig.connect());
    rig.watch.setQueryInterval(20ms);
    rig.watch.start();
    const int before = rig.batteryQueries(dongle);
    QTRY_VERIFY(rig.batteryQueries(dongle) >= before + 3);

    // The page and the watch both follow the mouse's own battery reports.
    dongle->changeBattery(42, true);
    QTRY_COMPARE(rig.session->battery(), 42);
    QCOMPARE(rig.session->chargeFlag(), 1);
    QTRY_COMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: 42 % (charging)"));
    // ... and the page's mouse still decodes its other reports.
    dongle->pressDpiButton();
    QTRY_COMPARE(rig.session->mouseDpi(), dongle->activeDpiLevel());
}

void TestBatteryWatch::followsPluggingAndUnplugging()
{
    WatchRig rig;
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    rig.watch.start();
    QTRY_VERIFY(rig.watch.mice().value(0).level.has_value());

    QSignalSpy changed(&rig.watch, &BatteryWatch::changed);
    rig.backend.unplug(dongle);
    QTRY_VERIFY(rig.watch.mice().isEmpty());
    QCOMPARE(rig.toolTip(), QStringLiteral("Pelmar"));
    QVERIFY(changed.count() >= 1);

    // Back as a new device: listed and asked at once.
    rig.backend.plug(dongle);
    QTRY_COMPARE(rig.watch.mice().size(), 1);
    QTRY_COMPARE(rig.batteryQueries(dongle), 2);
    QTRY_VERIFY(rig.watch.mice().value(0).level.has_value());

    // A mouse that is plugged in but not granted is none of the watch's business.
    MouseFirmware *other = rig.backend.addMouse(SimulatedMousePreset::cable());
    rig.backend.unplug(other);
    rig.backend.plug(other);
    QTest::qWait(0);
    QTest::qWait(0);
    QCOMPARE(rig.watch.mice().size(), 1);
    QCOMPARE(other->framesReceived(), 0);
}

void TestBatteryWatch::mouseThatDoesNotAnswerIsListedWithoutLevel()
{
    WatchRig rig(pelmar::LanguageService::english);
    MouseFirmware *dongle = rig.addWatchedMouse(SimulatedMousePreset::dongle());
    dongle->setSilent(true);
    rig.watch.start();
    QCOMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: battery level not known yet"));
    // The unanswered question ends with the channel's reply wait.
    const auto channel = pelmar::CommandChannel::create(rig.link, rig.watch.mice().value(0).address);
    QVERIFY(!channel->isIdle());
    QTRY_VERIFY(channel->isIdle());
    QCOMPARE(rig.toolTip(), QStringLiteral("Pelmar\nUSB DONGLE: battery level not known yet"));
}

QTEST_GUILESS_MAIN(TestBatteryWatch)
#include "tst_batterywatch.moc"
