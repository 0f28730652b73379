// Speed of the program's device link against the simulated mouse: each figure
// next to its physical bound (round trips times the mouse's reply latency).
#include "BenchRig.h"

#include "device/hid/HidapiBackend.h"
#include "device/link/MouseProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <optional>
#include <vector>

using namespace pelmar;
using namespace pelmar::bench;

namespace {

int latencyMs = 1; // the bound's reply latency
constexpr int connectRepeats = 50;
constexpr int uploadRepeats = 5;
constexpr int settingsBurst = 100;
int throughputCommands = 200000;
// A full bank: 68 bytes of table and empty macro, then 495 four-byte events.
constexpr int fullBankEvents = 495;
constexpr int uploadRoundTrips = (2048 + 55) / 56 + 1; // pieces and the commit

struct Row
{
    const char *what;
    int roundTrips;
    double ms; // mean over the repeats
};

void printRow(const Row &row)
{
    const double bound = row.roundTrips * latencyMs;
    std::printf("%-34s %6d %10.2f %10.2f %7.3f\n", row.what, row.roundTrips, row.ms, bound, row.ms / bound);
}

MacroList fullBankMacros()
{
    MacroRecord macro;
    macro.name = QStringLiteral("full bank");
    for (int i = 0; i < fullBankEvents; ++i) {
        MacroAction action;
        action.id = QString::number(i);
        action.type = MacroAction::Key;
        action.webCode = QStringLiteral("KeyA");
        action.action = i % 2 ? QStringLiteral("keyup") : QStringLiteral("keydown");
        macro.actions.append(action);
    }
    return {macro};
}

QCoro::Task<double> connectCommands(BenchRig &rig)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < connectRepeats; ++i) {
        co_await rig.mouse().getVersionInfo();
        co_await rig.mouse().getBatteryInfo();
        co_await rig.mouse().getMouseKeys();
        co_await rig.mouse().getMouseConfigInfo();
    }
    co_return clock.nsecsElapsed() / 1e6 / connectRepeats;
}

QCoro::Task<std::optional<double>> macroUpload(BenchRig &rig)
{
    const MacroList macros = fullBankMacros();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < uploadRepeats; ++i) {
        const MacroUploadResult result = co_await rig.mouse().setMacro(macros);
        if (!result.ok()) {
            std::fprintf(stderr, "upload refused: %s\n", qPrintable(result.message));
            co_return std::nullopt;
        }
    }
    co_return clock.nsecsElapsed() / 1e6 / uploadRepeats;
}

QCoro::Task<double> settingsWriteBurst(BenchRig &rig)
{
    const MouseConfig config = *co_await rig.mouse().getMouseConfigInfo();
    QElapsedTimer clock;
    clock.start();
    // All queued at once, as quick changes on a screen would queue them.
    std::vector<QCoro::Task<bool>> writes;
    for (int i = 0; i < settingsBurst; ++i) {
        MouseConfig changed = config;
        changed.dpi1_value = 400 + i;
        writes.push_back(rig.mouse().setMouseConfigData(changed));
    }
    for (auto &write : writes)
        co_await write;
    co_return clock.nsecsElapsed() / 1e6;
}

QCoro::Task<double> commandsPerSecond(BenchRig &rig)
{
    const QByteArray query(reinterpret_cast<const char *>(protocol::versionQuery.data()),
                           qsizetype(protocol::versionQuery.size()));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < throughputCommands; ++i)
        co_await rig.channel().sendDeviceData(query);
    co_return throughputCommands / (clock.nsecsElapsed() / 1e9);
}

// What one 1 ms precise timer costs on this machine's event loop: the floor
// under every figure above, whatever the link or the model do.
QCoro::Task<double> timerFloor(int count)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(latencyMs);
        co_await qCoro(&timer, &QTimer::timeout);
    }
    co_return clock.nsecsElapsed() / 1e6;
}

// The simulated mouse alone, without the program's channel: what the model
// itself costs per round trip. Milliseconds for `count` round trips.
QCoro::Task<double> firmwareRoundTrips(BenchRig &rig, int count)
{
    const HidDevicePtr device = rig.device();
    QByteArray data(protocol::frameSize - 1, '\0');
    data[0] = char(protocol::commandMarker);
    data[1] = char(protocol::command::version);
    QString error;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        device->sendReport(protocol::reportId, data, &error);
        co_await qCoro(device.get(), &HidDevice::inputReport);
    }
    co_return clock.nsecsElapsed() / 1e6;
}

QCoro::Task<double> firmwareRoundTripsPerSecond(BenchRig &rig)
{
    const double ms = co_await firmwareRoundTrips(rig, throughputCommands);
    co_return throughputCommands / (ms / 1e3);
}

QCoro::Task<int> runBenchmarks()
{
    int status = 0;
    {
        BenchRig rig(latencyMs);
        std::printf("Simulated mouse, reply latency %d ms; times are means per operation.\n\n", latencyMs);
        std::printf("%-34s %6s %10s %10s %7s\n", "operation", "trips", "ms", "bound ms", "ratio");
        printRow({"connect commands (4)", 4, co_await connectCommands(rig)});
        if (const auto ms = co_await macroUpload(rig))
            printRow({"full-bank macro upload", uploadRoundTrips, *ms});
        else
            status = 1;
        printRow({"burst of 100 settings writes", settingsBurst, co_await settingsWriteBurst(rig)});
        printRow({"100 round trips, mouse alone", 100, co_await firmwareRoundTrips(rig, 100)});
        printRow({"100 event-loop 1 ms timers (floor)", 100, co_await timerFloor(100)});
        if (!rig.firmware().protocolErrors().isEmpty()) {
            std::fprintf(stderr, "the mouse refused %lld frames\n",
                         static_cast<long long>(rig.firmware().protocolErrors().size()));
            status = 1;
        }
    }
    {
        BenchRig rig(0);
        const double rate = co_await commandsPerSecond(rig);
        std::printf("\nReply latency 0: %.0f commands/s through one channel (%d commands)\n", rate,
                    throughputCommands);
        const double bare = co_await firmwareRoundTripsPerSecond(rig);
        std::printf("                 %.0f round trips/s of the simulated mouse alone\n", bare);
    }
    co_return status;
}

// The same operations against the first configuration interface that hidapi
// finds (a mouse through the kernel: pelmar-virtual-mouse in the guest of
// scripts/test-kernel.sh), whose reply latency is `replyLatencyMs`; at a
// latency of 0 the commands per second, which is the kernel's cost.
QCoro::Task<int> runThroughTheKernel(int replyLatencyMs)
{
    HidapiBackend backend;
    HidDevicePtr found;
    for (const HidDevicePtr &device : backend.enumerate()) {
        if (device->collections().value_or(QList<HidCollection>{}).contains(HidCollection{0xFF01, 0x10})) {
            found = device;
            break;
        }
    }
    if (!found) {
        std::fprintf(stderr, "no configuration interface found\n");
        co_return 1;
    }
    QString error;
    if (!found->open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        co_return 1;
    }
    BenchRig rig(found);
    latencyMs = replyLatencyMs;
    if (replyLatencyMs > 0) {
        std::printf("Through the kernel, reply latency %d ms; times are means per operation.\n\n", latencyMs);
        std::printf("%-34s %6s %10s %10s %7s\n", "operation", "trips", "ms", "bound ms", "ratio");
        printRow({"connect commands (4)", 4, co_await connectCommands(rig)});
        const auto ms = co_await macroUpload(rig);
        if (!ms)
            co_return 1;
        printRow({"full-bank macro upload", uploadRoundTrips, *ms});
        printRow({"burst of 100 settings writes", settingsBurst, co_await settingsWriteBurst(rig)});
    } else {
        throughputCommands = 5000;
        const double rate = co_await commandsPerSecond(rig);
        std::printf("Through the kernel, reply latency 0: %.0f commands/s through one channel (%d commands), "
                    "%.1f us each\n", rate, throughputCommands, 1e6 / rate);
    }
    co_return 0;
}

// Only the zero-latency throughput, `count` commands through the channel or
// (with `mouseAlone`) round trips of the simulated mouse alone. Run twice with
// different counts under valgrind --tool=callgrind, the difference of the two
// instruction totals over the difference of the counts is what one command
// costs, free of start-up and of the machine's load.
QCoro::Task<int> runThroughputOnly(int count, bool mouseAlone)
{
    BenchRig rig(0);
    const QByteArray query(reinterpret_cast<const char *>(protocol::versionQuery.data()),
                           qsizetype(protocol::versionQuery.size()));
    if (mouseAlone) {
        co_await firmwareRoundTrips(rig, count);
    } else {
        for (int i = 0; i < count; ++i)
            co_await rig.channel().sendDeviceData(query);
    }
    std::printf("%d %s\n", count, mouseAlone ? "round trips of the mouse alone" : "commands through one channel");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The link's diagnostic lines would swamp the table and cost time.
    QLoggingCategory::setFilterRules(QStringLiteral("pelmar.*.info=false\npelmar.*.debug=false"));

    // pelmar-bench [--commands N | --mouse-alone N | --kernel LATENCY_MS]
    std::optional<std::pair<int, bool>> throughputOnly;
    std::optional<int> kernelLatency;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--kernel")) {
        kernelLatency = arguments[2].toInt();
    } else if (arguments.size() == 3
        && (arguments[1] == QLatin1String("--commands") || arguments[1] == QLatin1String("--mouse-alone"))) {
        throughputOnly = std::pair(arguments[2].toInt(), arguments[1] == QLatin1String("--mouse-alone"));
    } else if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: pelmar-bench [--commands N | --mouse-alone N | --kernel LATENCY_MS]\n");
        return 2;
    }

    std::optional<QCoro::Task<>> run;
    QTimer::singleShot(0, &app, [&run, throughputOnly, kernelLatency] {
        run.emplace([](auto only, std::optional<int> kernel) -> QCoro::Task<> {
            // Not a conditional expression: GCC 12 runs the co_await of both
            // of its branches.
            int status = 0;
            if (kernel)
                status = co_await runThroughTheKernel(*kernel);
            else if (only)
                status = co_await runThroughputOnly(only->first, only->second);
            else
                status = co_await runBenchmarks();
            QCoreApplication::exit(status);
        }(throughputOnly, kernelLatency));
    });
    return app.exec();
}
