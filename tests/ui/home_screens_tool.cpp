// pelmar-screens: renders the screens of the real main window over the
// simulated mouse, for the pictures in docs/screenshots, and measures what the
// home screen's animation costs.
//
//   pelmar-screens --screenshots <folder> [--only set,set...]
//   pelmar-screens --list
//   pelmar-screens --measure [seconds]
//
// The home screen and settings frame make the set "home"; each screen adds
// its own set (screen_shots.h).
//
// Run it on a real display or under Xvfb with the xcb platform; the scene
// graph then draws with OpenGL, as the program does.

#include "screen_shots.h"

#include "device/sim/SimulatedMousePreset.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::Router;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::ScreenHarness;
using pelmar::test::runFor;

namespace {

// Buffered by the stream; each message ends in Qt::endl, which flushes it, so progress appears
// while a long run goes on.
QTextStream out(stdout);

// Keeps handling events while it waits, so the screens go on loading. Returns false if the
// condition still fails at the timeout.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool frameShown(const ScreenHarness &ui)
{
    QQuickItem *header = ui.find(QStringLiteral("settingsHeader"));
    return header && header->isVisible();
}

// Takes its pictures in one session, each step starting from the state the last one left. After a
// failure ok stays false and the && skips the remaining saves.
bool homeShots(const QString &folder)
{
    ScreenHarness ui;
    pelmar::sim::MouseFirmware *receiver = ui.addMouse(SimulatedMousePreset::dongle());
    receiver->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens()) {
        out << "the main window does not show the screens" << Qt::endl;
        return false;
    }
    bool ok = waitUntil([&] { return ui.find(QStringLiteral("cardName")) != nullptr; });
    runFor(3000); // particles and trails build up
    ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("home.png"));

    // The card under the pointer: risen, darker, with its inner glow.
    if (QQuickItem *card = ui.find(QStringLiteral("cardBody"))) {
        // The card's centre is mapped to scene coordinates, which are those of the window. The
        // pause after it lets the hover animation finish.
        QTest::mouseMove(ui.window, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
        runFor(600);
        ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("home_hover.png"));
        // Moves the pointer off the card, so that the next home picture shows it at rest.
        QTest::mouseMove(ui.window, QPoint(5, ui.window->height() - 5));
    }

    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    runFor(1000);
    ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("home_en.png"));

    ui.router->navigate(Router::detailAddress(QStringLiteral("USB DONGLE")));
    ok = ok && waitUntil([&] { return frameShown(ui); });
    runFor(1000);
    ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("settings_en.png"));

    // Switches back with the settings page still open, so both pictures of it show the same state
    // in two languages.
    ui.i18n.changeLanguage(QStringLiteral("zh_CN"));
    runFor(500);
    ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("settings.png"));
    return ok;
}

// Constructed before main runs, so the set is already among shotSets() when the options are read.
const pelmar::test::ShotSet homeSet(QStringLiteral("home"), homeShots);

// An empty list means all sets. A set that fails does not stop the others, but it makes the exit
// code 1.
int screenshots(const QString &folder, const QStringList &only)
{
    QDir().mkpath(folder);
    bool ok = true;
    for (const auto &[name, run] : pelmar::test::shotSets()) {
        if (!only.isEmpty() && !only.contains(name))
            continue;
        out << "== " << name << Qt::endl;
        if (!run(folder)) {
            out << "set " << name << " failed" << Qt::endl;
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

// User plus system time of the whole process, so the render thread is counted too. 2 s and 500000
// µs give 2.5.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// VmHWM is the peak resident size kept by the Linux kernel. Gives "?" if the file or the line is
// missing.
QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("?");
}

int measure(int seconds)
{
    ScreenHarness ui;
    ui.addMouse(SimulatedMousePreset::dongle());
    if (!ui.load() || !ui.showsScreens())
        return 1;
    // Lets startup work die down before the first measurement.
    runFor(1000);

    // Counted where the frame is presented, which may be the render thread.
    std::atomic<int> presented{0};
    // A direct connection runs the lambda in the thread that emits the signal, hence the atomic. A
    // queued one would put extra events on the main thread and add to the cost being measured.
    QObject::connect(ui.window, &QQuickWindow::frameSwapped, ui.window, [&presented] { ++presented; },
                     Qt::DirectConnection);
    // Share of one core, so several busy threads can exceed 100. 1.5 s of CPU over 10 s gives 15.
    const auto cpuShare = [seconds] {
        const double before = cpuSeconds();
        runFor(seconds * 1000);
        return 100.0 * (cpuSeconds() - before) / seconds;
    };
    // Read right before cpuShare runs, so frames and CPU time cover the same span.
    const int framesBefore = presented.load();
    const double shown = cpuShare();
    const double framesPerSecond = double(presented.load() - framesBefore) / seconds;
    // A share of 12 % is 120 ms of CPU per second; at 60 frames/s that makes 2 ms per frame. With
    // no frames the result is set to 0 to avoid dividing by zero.
    out << "home screen shown: " << QString::number(shown, 'f', 1) << " % of one core over " << seconds
        << " s, " << QString::number(framesPerSecond, 'f', 1) << " frames/s, "
        << QString::number(framesPerSecond > 0 ? 10.0 * shown / framesPerSecond : 0.0, 'f', 2)
        << " ms of CPU per frame" << Qt::endl;
    ui.window->hide();
    out << "window hidden: " << QString::number(cpuShare(), 'f', 1) << " % of one core over " << seconds
        << " s" << Qt::endl;
    // Shown again first, so that the last phase starts from a visible window, not a hidden one.
    ui.window->show();
    ui.window->showMinimized();
    out << "window minimised: " << QString::number(cpuShare(), 'f', 1) << " % of one core over "
        << seconds << " s" << Qt::endl;
    // Read last, so the peak covers all three phases.
    out << "peak memory (VmHWM): " << peakMemory() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // A widgets application: the tray's menus are widgets.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("screenshots"), QStringLiteral("Write the pictures to <folder>."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Render only these sets (comma-separated)."),
                      QStringLiteral("sets")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("List the sets of pictures.")});
    parser.addOption({QStringLiteral("measure"), QStringLiteral("Measure CPU use for <seconds> each."),
                      QStringLiteral("seconds")});
    parser.addHelpOption();
    parser.process(app);

    if (parser.isSet(QStringLiteral("list"))) {
        for (const auto &set : pelmar::test::shotSets())
            out << set.first << Qt::endl;
        return 0;
    }
    // Without --only the value is empty, and skipping empty parts turns it into an empty list,
    // which renders all sets.
    if (parser.isSet(QStringLiteral("screenshots")))
        return screenshots(parser.value(QStringLiteral("screenshots")),
                           parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts));
    // Text that is no number converts to 0; raising it to at least 1 keeps the divisions by
    // seconds valid.
    if (parser.isSet(QStringLiteral("measure")))
        return measure(std::max(1, parser.value(QStringLiteral("measure")).toInt()));
    // Prints the help and ends the process with code 2, so main does not run past this line.
    parser.showHelp(2);
}
