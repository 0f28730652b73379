// pelmar-switching-bench: what following the window in front costs.
//
//   pelmar-switching-bench [--seconds N] [--links]
//
// Runs on an X display with a window manager (xvfb-run and openbox will do):
// maps two windows of classes BenchGame and BenchNotes and brings one or the
// other to the front once a second, as a user switching windows does, while
// the X11 source and the follower run over a simulated mouse. With --links,
// profile 1 is linked to BenchGame, so every switch activates a profile;
// without, nothing is linked. Prints the process's CPU time over the run as
// a share of one core (the requests that switch the windows are counted too).

#include "device/hid/HidRegistry.h"
#include "device/link/DeviceLinkContext.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMousePreset.h"
#include "focus/ProfileFollower.h"
#include "focus/X11ActiveWindowSource.h"
#include "i18n/LanguageService.h"
#include "session/MouseSessions.h"
#include "session/ProfileLinks.h"
#include "session/ProfileStore.h"
#include "storage/KeyValueStore.h"
#include "SimulatedPc.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace pelmar;

namespace {

QTextStream out(stdout);

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Two windows of their own and the client message a pager sends to bring one
// to the front.
class Windows
{
public:
    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_activeAtom = atom("_NET_ACTIVE_WINDOW");
        for (const char *name : {"BenchGame", "BenchNotes"}) {
            const xcb_window_t window = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            const std::string wmClass = std::string(name) + '\0' + name + '\0';
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                uint32_t(wmClass.size()), wmClass.data());
            xcb_map_window(m_connection, window);
            m_windows.append(window);
        }
        xcb_flush(m_connection);
        return true;
    }
    ~Windows()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    void activate(int which)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_windows.at(which);
        event.type = m_activeAtom;
        event.data.data32[0] = 2; // from a pager: honoured at once
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeAtom = 0;
    QList<xcb_window_t> m_windows;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("How long to switch"),
                                           QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption linksOption(QStringLiteral("links"), QStringLiteral("Link profile 1 to BenchGame"));
    parser.addOptions({secondsOption, linksOption});
    parser.process(app);
    const int seconds = qMax(1, parser.value(secondsOption).toInt());
    const bool links = parser.isSet(linksOption);

    test::SimulatedPc pc;
    auto &[dir, backend, storage, registry, link, i18n] = pc;
    sim::MouseFirmware *firmware = backend.addMouse(sim::SimulatedMousePreset::dongle());
    const QString deviceName = registry.registerDevice(backend.device(firmware)).productName.value_or(QString());
    registry.grant(backend.device(firmware));
    ProfileStore store(storage);
    store.initProfiles(deviceName);
    if (!store.createProfile(QStringLiteral("Game"), 0))
        return 1;
    if (links) {
        const bool linked = store.setProfiles([](const QList<Profile> &profiles) {
            return profile_links::linked(profiles, 1, {{}, QStringLiteral("BenchGame")});
        });
        if (!linked)
            return 1;
    }
    int settingsWrites = 0;
    QObject::connect(firmware, &sim::MouseFirmware::frameReceived, firmware, [&](const QByteArray &data) {
        if (quint8(data.at(1)) == sim::command::settingsWrite)
            ++settingsWrites;
    });

    Windows windows;
    if (!windows.open()) {
        out << "no X display" << Qt::endl;
        return 1;
    }
    MouseSessions mice(registry, link, storage, i18n);
    X11ActiveWindowSource source;
    ProfileFollower follower(source, mice);
    // The windows are this process's own; they stand for other applications here.
    follower.setOwnProcess(0);
    mice.start();
    if (!source.start())
        return 1;
    follower.start();

    int switches = 0;
    QTimer everySecond;
    everySecond.setInterval(1000);
    double cpuStart = 0;
    QElapsedTimer wall;
    QObject::connect(&everySecond, &QTimer::timeout, &app, [&] {
        // The first switch settles the start (the own session connects); the
        // measurement runs from there.
        if (switches == 0) {
            cpuStart = processCpuSeconds();
            wall.start();
        }
        windows.activate(switches % 2);
        if (++switches > seconds) {
            const double cpu = processCpuSeconds() - cpuStart;
            const double elapsed = double(wall.elapsed()) / 1000.0;
            out << (links ? "with a link" : "without links") << ": " << switches - 1 << " switches in "
                << QString::number(elapsed, 'f', 1) << " s, " << settingsWrites << " settings writes, CPU "
                << QString::number(cpu * 1000.0, 'f', 1) << " ms = " << QString::number(100.0 * cpu / elapsed, 'f', 3)
                << " % of one core" << Qt::endl;
            app.quit();
        }
    });
    windows.activate(1);
    everySecond.start();
    return app.exec();
}
