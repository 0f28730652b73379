// How long another program's change of the stored profiles takes to reach an
// open profiles panel, and what the store's change feed costs while nobody
// writes.
//
// The bench starts itself again as the other program ("--writer DIR"), which
// activates profile 0 and 1 in turn on a line of standard input and prints
// the steady clock (shared by every process on the machine) right after the
// write committed. The panel's program takes the time when the panel's rows
// change; the difference is the delay. Then the panel's program sits idle
// and reports the CPU time it used meanwhile.
#include "device/sim/MouseFirmware.h"
#include "profiles/ProfilePanelModel.h"
#include "session/DeviceSession.h"
#include "session/ProfileStore.h"

#include "SimulatedPc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

using namespace pelmar;

namespace {

const QString deviceName = QStringLiteral("USB DONGLE");

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int runWriter(const QString &dataDir)
{
    KeyValueStore storage(dataDir);
    ProfileStore profiles(storage);
    profiles.initProfiles(deviceName);
    std::string line;
    int next = 1;
    while (std::getline(std::cin, line)) {
        if (!profiles.activeProfile(next))
            return 1;
        std::printf("%lld\n", static_cast<long long>(nowNs()));
        std::fflush(stdout);
        next = 1 - next;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--writer"))
        return runWriter(args.at(2));
    const int runs = 20;

    test::SimulatedPc pc;
    DeviceSession session(pc.registry, pc.link, pc.storage, pc.i18n);
    session.profile()->initProfiles(deviceName);
    session.profile()->createProfile(QStringLiteral("Game"), 0);
    ProfilePanelModel panel;
    panel.setLanguage(&pc.i18n);
    panel.setSession(&session);

    QProcess writer;
    writer.start(app.applicationFilePath(), {QStringLiteral("--writer"), pc.dir.path()});
    if (!writer.waitForStarted())
        return 1;

    qint64 shownAt = 0;
    QObject::connect(&panel, &ProfilePanelModel::rowsChanged, [&] { shownAt = nowNs(); });
    std::vector<double> delaysMs;
    for (int run = 0; run < runs; ++run) {
        shownAt = 0;
        const int expected = (run % 2 == 0) ? 1 : 0;
        writer.write("activate\n");
        QElapsedTimer waited;
        waited.start();
        while (!(writer.canReadLine() && session.profileIndex() == expected && shownAt != 0)
               && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        if (!writer.canReadLine() || shownAt == 0) {
            std::fprintf(stderr, "run %d: the panel did not follow within 5 s\n", run);
            return 1;
        }
        const qint64 committedAt = writer.readLine().trimmed().toLongLong();
        delaysMs.push_back(double(shownAt - committedAt) / 1e6);
    }
    writer.closeWriteChannel();
    writer.waitForFinished();

    std::sort(delaysMs.begin(), delaysMs.end());
    std::printf("another program's profile change to the panel: median %.3f ms, min %.3f ms, max %.3f ms (%d runs)\n",
                delaysMs[delaysMs.size() / 2], delaysMs.front(), delaysMs.back(), runs);

    // Idle: the feed watches its notification file and nothing else.
    const int idleMs = 10000;
    const double before = cpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(idleMs, &idle, &QEventLoop::quit);
    idle.exec();
    const double used = cpuSeconds() - before;
    std::printf("idle with the panel open for %d s: %.1f ms of CPU = %.3f %% of one core\n", idleMs / 1000,
                used * 1000, used * 100 / (idleMs / 1000.0));
    return 0;
}
