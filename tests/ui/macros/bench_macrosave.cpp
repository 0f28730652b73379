// pelmar-bench-macrosave: how long a save of the macro views takes to reach
// the mouse with a full list of 32 macros, against the simulated mouse at
// 1 ms reply latency. The bound is the round trips the save needs (the
// upload's pieces, the commit and the button table) times the latency.

#include "../../session/SessionRig.h"

#include "components/NotificationService.h"
#include "device/link/MacroImage.h"
#include "device/link/MouseProtocol.h"
#include "macros/MacroViewModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTest>

#include <cstdio>

using namespace pelmar;
namespace command = pelmar::protocol::command;

namespace {

constexpr int latencyMs = 1;
constexpr int repeats = 10;
constexpr int macroCount = 32;
constexpr int eventsPerMacro = 15; // 32 x 15 events: 1988 of 2048 bytes

MacroRecord macroWithEvents(const QString &name)
{
    MacroRecord macro;
    macro.name = name;
    macro.type = 2;
    for (int i = 0; i < eventsPerMacro; ++i) {
        MacroAction action;
        action.id = name + QString::number(i);
        action.type = MacroAction::Key;
        action.webCode = QStringLiteral("KeyA");
        action.action = i % 2 ? QStringLiteral("keyup") : QStringLiteral("keydown");
        macro.actions.append(action);
    }
    return macro;
}

struct Figure
{
    double meanMs = 0;
    double worstMs = 0;
};

// From save() to the last macro frame (the commit) the mouse takes.
Figure measure(SessionRig &rig, sim::MouseFirmware &firmware, MacroViewModel &views)
{
    QElapsedTimer clock;
    qint64 lastMacroFrameNs = 0;
    const auto connection = QObject::connect(&firmware, &sim::MouseFirmware::frameReceived, &firmware,
                                             [&](const QByteArray &frame) {
                                                 if (quint8(frame.at(1)) == command::macroCommit)
                                                     lastMacroFrameNs = clock.nsecsElapsed();
                                             });
    Figure figure;
    for (int i = 0; i < repeats; ++i) {
        lastMacroFrameNs = 0;
        clock.start();
        views.save();
        // An event loop that wakes on the change itself: QTest::qWaitFor
        // sleeps 10 ms between its looks and would hold every 1 ms reply back.
        if (views.syncing()) {
            QEventLoop loop;
            QObject::connect(&views, &MacroViewModel::syncingChanged, &loop, [&] {
                if (!views.syncing())
                    loop.quit();
            });
            QTimer::singleShot(10000, &loop, [&] {
                std::fprintf(stderr, "a save did not finish\n");
                loop.quit();
            });
            loop.exec();
        }
        const double ms = lastMacroFrameNs / 1e6;
        figure.meanMs += ms / repeats;
        figure.worstMs = std::max(figure.worstMs, ms);
    }
    QObject::disconnect(connection);
    Q_UNUSED(rig);
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("pelmar.*.info=false\npelmar.*.debug=false"));

    SessionRig rig;
    sim::MouseFirmware *firmware = rig.addMouse(sim::SimulatedMousePreset::cable());
    firmware->setReplyLatency(latencyMs);
    if (!rig.connect()) {
        std::fprintf(stderr, "could not connect to the simulated mouse\n");
        return 1;
    }
    MacroList macros;
    for (int i = 0; i < macroCount - 1; ++i)
        macros.append(macroWithEvents(QStringLiteral("m%1").arg(i)));
    rig.session->macro()->setMacroList(macros);

    MacroViewModel views;
    views.setSession(rig.session.get());

    // The 32nd macro in a creation view: the table goes between the first two pieces.
    views.openCreation();
    views.enterName(QStringLiteral("last"));
    views.chooseType(2);
    views.setWorkingMacro([&] {
        MacroRecord last = macroWithEvents(QStringLiteral("last"));
        return last;
    }());
    const MacroList full = [&] { MacroList all = macros; all.append(views.workingMacro()); return all; }();
    const int pieces = int(macros::pieceFrames(macros::buildImage(full), 0).size());
    const int trips = pieces + 2; // the pieces, the commit, the button table
    const Figure create = measure(rig, *firmware, views);

    // The same list saved from the edit view: the table waits for the commit,
    // so it is not on the way to the last macro frame.
    views.exitDirectly();
    views.openEdit(5);
    const Figure edit = measure(rig, *firmware, views);
    const int editTrips = pieces + 1;

    std::printf("Macro save to the last macro frame, %d macros, %lld-byte image, latency %d ms, %d saves each\n\n",
                macroCount, static_cast<long long>(macros::buildImage(full).size()), latencyMs, repeats);
    std::printf("%-28s %6s %10s %10s %10s %7s\n", "save", "trips", "mean ms", "worst ms", "bound ms", "ratio");
    std::printf("%-28s %6d %10.2f %10.2f %10d %7.3f\n", "creation view (32nd macro)", trips, create.meanMs,
                create.worstMs, trips * latencyMs, create.meanMs / (trips * latencyMs));
    std::printf("%-28s %6d %10.2f %10.2f %10d %7.3f\n", "edit view", editTrips, edit.meanMs, edit.worstMs,
                editTrips * latencyMs, edit.meanMs / (editTrips * latencyMs));
    const bool clean = firmware->protocolErrors().isEmpty() && rig.session->macro()->count() == macroCount;
    if (!clean)
        std::fprintf(stderr, "the mouse refused frames, or the list is not 32 macros long\n");
    NotificationService::instance()->closeAll();
    return clean ? 0 : 1;
}
