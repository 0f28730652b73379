// pelmar-screen-bench: how long a DPI value committed on the DPI screen takes
// to reach the wire of the simulated mouse, what the screens feel when the
// mouse stops answering, and how long another program's write takes to show
// on an open page's performance panel.
//
//   pelmar-screen-bench [--latency MS] [--rounds N] [--feed-rounds N]
//
// Runs the screens' view models over a connected session, as the window
// does, on the offscreen platform.

#include "device/hid/HidRegistry.h"
#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceLinkContext.h"
#include "device/link/MouseProtocol.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMousePreset.h"
#include "dpi/DpiScreenModel.h"
#include "i18n/I18nSingleton.h"
#include "i18n/LanguageService.h"
#include "performance/PerformanceModel.h"
#include "session/DeviceSession.h"
#include "storage/KeyValueStore.h"
#include "SimulatedPc.h"

#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>

using namespace pelmar;

namespace {

QTextStream out(stdout);

struct Rig : test::SimulatedPc
{
    DeviceSession session{registry, link, storage, i18n};
    sim::MouseFirmware *firmware = nullptr;

    bool start(int latencyMs)
    {
        I18nSingleton::setInstance(&i18n);
        firmware = backend.addMouse(sim::SimulatedMousePreset::cable());
        registry.grant(backend.device(firmware));
        firmware->setReplyLatency(latencyMs);
        return QCoro::waitFor(session.connectMouse({DeviceSession::configInterfaceFilter}));
    }
};

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const qsizetype index = std::min(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

// Commit to the frame's arrival at the mouse, `rounds` times.
bool commitToWire(Rig &rig, int rounds)
{
    DpiScreenModel model;
    model.setSession(&rig.session);
    if (!QTest::qWaitFor([&] { return !rig.session.dpiSyncData(); }))
        return false;
    QList<double> commitMs;  // the commit call itself, on the UI thread
    QList<double> toWireMs;  // commit to the frame at the mouse
    QElapsedTimer clock;
    qint64 arrivedNs = -1;
    QObject::connect(rig.firmware, &sim::MouseFirmware::frameReceived, rig.firmware,
                     [&] { arrivedNs = clock.nsecsElapsed(); });
    for (int i = 0; i < rounds; ++i) {
        // Wait for the queue to be idle, so each round measures one frame alone.
        QTest::qWait(5);
        arrivedNs = -1;
        clock.start();
        model.commitValue(1000 + (i % 2) * 1000);
        commitMs.append(double(clock.nsecsElapsed()) / 1e6);
        // An event loop that wakes on the frame itself: QTest::qWaitFor
        // sleeps 10 ms between its looks and would add that to the figure.
        if (arrivedNs < 0) {
            QEventLoop loop;
            QObject::connect(rig.firmware, &sim::MouseFirmware::frameReceived, &loop, &QEventLoop::quit);
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (arrivedNs < 0)
            return false;
        toWireMs.append(double(arrivedNs) / 1e6);
    }
    out << "commit to wire over " << rounds << " rounds (ms): median " << percentile(toWireMs, 0.5) << ", p95 "
        << percentile(toWireMs, 0.95) << ", max " << percentile(toWireMs, 1.0) << Qt::endl;
    out << "commit call on the UI thread (ms): median " << percentile(commitMs, 0.5) << ", max "
        << percentile(commitMs, 1.0) << Qt::endl;
    return true;
}

// A mouse that stops answering: every command waits its 500 ms in the
// background while the event loop goes on.
bool silentMouse(Rig &rig)
{
    rig.firmware->setSilent(true);
    DpiScreenModel dpi;
    dpi.setSession(&rig.session);
    PerformanceModel performance;
    performance.setSession(&rig.session);

    QList<qint64> frameTimes;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(rig.firmware, &sim::MouseFirmware::frameReceived, rig.firmware,
                     [&] { frameTimes.append(clock.elapsed()); });
    // The event loop's longest pause, seen by a 5 ms timer.
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    ticker.start(5);

    // Each value differs from what the mouse holds, or the screen would
    // rightly send nothing. (The cable's polling rate is fixed, so the
    // scroll direction is the second write.)
    const int scrollCode = performance.scrollChoice() == 0 ? 1 : 0;
    const int sleepMinutes = performance.sleepValue() == 30 ? 20 : 30;
    QElapsedTimer calls;
    calls.start();
    dpi.commitValue(3000);
    performance.chooseScroll(scrollCode);
    performance.releaseSleep(sleepMinutes);
    const double callsMs = double(calls.nsecsElapsed()) / 1e6;
    if (!QTest::qWaitFor([&] { return frameTimes.size() >= 3; }, 5000))
        return false;
    QTest::qWait(600); // the last command's wait runs out
    ticker.stop();

    out << "silent mouse: three writes issued in " << callsMs << " ms on the UI thread; frames reached the mouse at";
    for (qint64 t : frameTimes)
        out << ' ' << t;
    out << " ms; longest event-loop pause " << longestGap << " ms" << Qt::endl;
    return true;
}

// Another program (a second link over the same memory file and lock folder,
// as a second process has) writes the report rate while the window's page
// shows the performance panel: from the write frame at the mouse to the
// panel showing the new rate, `rounds` times. Then the process's CPU time
// over five idle seconds.
bool otherProgramToPanel(int rounds, int latencyMs)
{
    QTemporaryDir shared;
    const QString memoryFile = shared.filePath(QStringLiteral("mouse.json"));
    QString error;

    test::SimulatedPc window;
    window.link.setLockDirectory(shared.path());
    sim::MouseFirmware *firmware = window.backend.addMouse(sim::SimulatedMousePreset::dongle());
    if (!firmware->attachStorage(memoryFile, &error)) {
        out << error << Qt::endl;
        return false;
    }
    firmware->setReplyLatency(latencyMs);
    window.registry.grant(window.backend.device(firmware));
    I18nSingleton::setInstance(&window.i18n);
    DeviceSession page(window.registry, window.link, window.storage, window.i18n);
    if (!QCoro::waitFor(page.connectMouse({DeviceSession::configInterfaceFilter})))
        return false;
    PerformanceModel panel;
    panel.setSession(&page);

    test::SimulatedPc tool;
    tool.link.setLockDirectory(shared.path());
    sim::MouseFirmware *toolFirmware = tool.backend.addMouse(sim::SimulatedMousePreset::dongle());
    if (!toolFirmware->attachStorage(memoryFile, &error)) {
        out << error << Qt::endl;
        return false;
    }
    toolFirmware->setReplyLatency(latencyMs);
    const QList<HidDeviceInfo> found = tool.registry.allMatchingDevices();
    if (found.size() != 1)
        return false;
    ConnectedMouse toolMouse(CommandChannel::create(tool.link, found.first().address));
    std::optional<MouseConfig> config = QCoro::waitFor(toolMouse.getMouseConfigInfo());
    if (!config)
        return false;

    QElapsedTimer clock;
    qint64 writtenNs = -1;
    QObject::connect(toolFirmware, &sim::MouseFirmware::frameReceived, toolFirmware, [&](const QByteArray &data) {
        if (data.size() > 1 && quint8(data.at(1)) == protocol::command::settingsWrite)
            writtenNs = clock.nsecsElapsed();
    });
    QList<double> writeToPanelMs; // the write frame at the mouse to the panel
    QList<double> callToPanelMs;  // the other program's call to the panel
    // Stopped after each round, so that no time-out is left to wake the idle
    // measurement below.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.setInterval(2000);
    for (int i = 0; i < rounds; ++i) {
        // The window's page is idle and its feed done with the last round.
        if (!QTest::qWaitFor([&] { return page.connectedMouse()->api().isIdle(); }))
            return false;
        const int rate = panel.pollingChoice() == 1 ? 2 : 1;
        config->report_rate = rate;
        writtenNs = -1;
        QEventLoop loop;
        QObject::connect(&panel, &PerformanceModel::stateChanged, &loop, [&] {
            if (panel.pollingChoice() == rate)
                loop.quit();
        });
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        giveUp.start();
        clock.start();
        QCoro::Task<bool> write = toolMouse.setMouseConfigData(*config);
        if (panel.pollingChoice() != rate)
            loop.exec();
        const qint64 shownNs = clock.nsecsElapsed();
        giveUp.stop();
        if (!QCoro::waitFor(std::move(write)) || panel.pollingChoice() != rate || writtenNs < 0)
            return false;
        writeToPanelMs.append(double(shownNs - writtenNs) / 1e6);
        callToPanelMs.append(double(shownNs) / 1e6);
    }
    out << "another program's write to the performance panel over " << rounds << " rounds (ms): median "
        << percentile(writeToPanelMs, 0.5) << ", p95 " << percentile(writeToPanelMs, 0.95) << ", max "
        << percentile(writeToPanelMs, 1.0) << "; from its call: median " << percentile(callToPanelMs, 0.5)
        << Qt::endl;

    // Nothing wakes while nothing changes: the page keeps its feed. The
    // last round's looks, and the time-outs of the measurements above, end
    // first.
    const auto runEventLoopFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runEventLoopFor(2500);
    const std::clock_t before = std::clock();
    runEventLoopFor(5000);
    out << "CPU time over 5 s idle with the feed: " << double(std::clock() - before) * 1000.0 / CLOCKS_PER_SEC
        << " ms" << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("latency"), QStringLiteral("Reply latency of the mouse in ms."),
                      QStringLiteral("MS"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Commits to time."), QStringLiteral("N"),
                      QStringLiteral("200")});
    parser.addOption({QStringLiteral("feed-rounds"), QStringLiteral("Writes of another program to time."),
                      QStringLiteral("N"), QStringLiteral("20")});
    parser.process(app);

    Rig rig;
    const int latency = parser.value(QStringLiteral("latency")).toInt();
    if (!rig.start(latency)) {
        out << "the simulated mouse did not connect" << Qt::endl;
        return 1;
    }
    out << "simulated mouse, reply latency " << latency << " ms" << Qt::endl;
    if (!commitToWire(rig, std::max(1, parser.value(QStringLiteral("rounds")).toInt()))) {
        out << "a committed value did not reach the mouse" << Qt::endl;
        return 1;
    }
    if (!silentMouse(rig)) {
        out << "writes to the silent mouse did not go out" << Qt::endl;
        return 1;
    }
    if (!otherProgramToPanel(std::max(1, parser.value(QStringLiteral("feed-rounds")).toInt()), latency)) {
        out << "another program's write did not show on the panel" << Qt::endl;
        return 1;
    }
    return 0;
}
