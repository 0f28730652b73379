// pelmar-screens: renders the home screen and the settings page of the real
// main window over the simulated mouse, for the pictures in docs/screenshots,
// and measures what the home screen's animation costs.
//
//   pelmar-screens --screenshots <folder>
//   pelmar-screens --measure [seconds]
//
// Run it on a real display or under Xvfb with the xcb platform; the scene
// graph then draws with OpenGL, as the program does.

#include "home_harness.h"

#include "device/sim/SimulatedMousePreset.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

using pelmar::Router;
using pelmar::sim::SimulatedMousePreset;
using pelmar::test::ScreenHarness;

namespace {

QTextStream out(stdout);

// Lets the event loop (and the animation) run for `ms`.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

bool save(ScreenHarness &ui, const QString &folder, const QString &name)
{
    const QImage image = ui.window->grabWindow();
    const QString path = QDir(folder).filePath(name);
    if (image.isNull() || !image.save(path)) {
        out << "could not save " << path << Qt::endl;
        return false;
    }
    out << "wrote " << path << " (" << image.width() << "x" << image.height() << ")" << Qt::endl;
    return true;
}

bool frameShown(const ScreenHarness &ui)
{
    QQuickItem *header = ui.find(QStringLiteral("settingsHeader"));
    return header && header->isVisible();
}

int screenshots(const QString &folder)
{
    QDir().mkpath(folder);
    ScreenHarness ui;
    pelmar::sim::MouseFirmware *receiver = ui.addMouse(SimulatedMousePreset::dongle());
    receiver->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens()) {
        out << "the main window does not show the screens" << Qt::endl;
        return 1;
    }
    bool ok = waitUntil([&] { return ui.find(QStringLiteral("cardName")) != nullptr; });
    runFor(3000); // particles and trails build up
    ok = ok && save(ui, folder, QStringLiteral("home.png"));

    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    runFor(1000);
    ok = ok && save(ui, folder, QStringLiteral("home_en.png"));

    ui.router->navigate(Router::detailAddress(QStringLiteral("USB DONGLE")));
    ok = ok && waitUntil([&] { return frameShown(ui); });
    runFor(1000);
    ok = ok && save(ui, folder, QStringLiteral("settings_en.png"));

    ui.i18n.changeLanguage(QStringLiteral("zh_CN"));
    runFor(500);
    ok = ok && save(ui, folder, QStringLiteral("settings.png"));
    return ok ? 0 : 1;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    runFor(1000);

    const auto cpuShare = [seconds] {
        const double before = cpuSeconds();
        runFor(seconds * 1000);
        return 100.0 * (cpuSeconds() - before) / seconds;
    };
    out << "home screen shown: " << QString::number(cpuShare(), 'f', 1) << " % of one core over "
        << seconds << " s" << Qt::endl;
    ui.window->hide();
    out << "window hidden: " << QString::number(cpuShare(), 'f', 1) << " % of one core over " << seconds
        << " s" << Qt::endl;
    ui.window->show();
    ui.window->showMinimized();
    out << "window minimised: " << QString::number(cpuShare(), 'f', 1) << " % of one core over "
        << seconds << " s" << Qt::endl;
    out << "peak memory (VmHWM): " << peakMemory() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("screenshots"), QStringLiteral("Write the pictures to <folder>."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("measure"), QStringLiteral("Measure CPU use for <seconds> each."),
                      QStringLiteral("seconds")});
    parser.addHelpOption();
    parser.process(app);

    if (parser.isSet(QStringLiteral("screenshots")))
        return screenshots(parser.value(QStringLiteral("screenshots")));
    if (parser.isSet(QStringLiteral("measure")))
        return measure(std::max(1, parser.value(QStringLiteral("measure")).toInt()));
    parser.showHelp(2);
}
