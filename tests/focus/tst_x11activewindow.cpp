// The X11 source on a virtual display with a real window manager: client
// windows of different executables and classes, brought to the front with
// xdotool; and the whole switching on top of it with a simulated mouse.
#include "FollowerRig.h"

#include "device/sim/SimulatedMousePreset.h"
#include "focus/X11ActiveWindowSource.h"

#include <QCoro/QCoroTask>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <memory>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// A connection to the display held for the whole test. The X server resets
// when its last client leaves and turns away whoever connects meanwhile, so
// probing the display with connections of its own would make openbox's
// connection fail at random.
struct DisplayConnection
{
    xcb_connection_t *connection = nullptr;

    ~DisplayConnection() { close(); }
    void close()
    {
        if (connection)
            xcb_disconnect(connection);
        connection = nullptr;
    }
    // xvfb-run may start the test before its server takes connections.
    // A connection that works is kept: closing it could reset the server.
    bool open()
    {
        if (connection && !xcb_connection_has_error(connection))
            return true;
        close();
        connection = xcb_connect(nullptr, nullptr);
        return !xcb_connection_has_error(connection);
    }
};

// Whether a window manager that follows the desktop conventions runs.
bool windowManagerRuns(xcb_connection_t *connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char *name = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name), nullptr);
    bool runs = false;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        runs = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
    }
    std::free(atom);
    return runs;
}

// A client window run from a copy of the helper named `executable`.
struct ClientWindow
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString id;

    ~ClientWindow()
    {
        process->kill();
        process->waitForFinished();
    }

    // A command to a window started late (see x11_test_window); true once
    // the X server has carried it out.
    bool command(const QByteArray &line)
    {
        if (process->write(line + '\n') < 0)
            return false;
        QProcess *helper = process.get();
        return QTest::qWaitFor([helper] { return helper->canReadLine(); }, 10000)
               && helper->readLine().trimmed() == "done";
    }
};

} // namespace

class TestX11ActiveWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reportsExecutableClassAndPid();
    void windowThatTellsItsProcessLateIsIdentifiedAgain();
    void switchesTheSimulatedMouse();

private:
    // Brings the windows to the front one after the other, in one xdotool run.
    bool activate(const QList<const ClientWindow *> &windows);
    // `late`: mapped without _NET_WM_PID, which comes on command.
    std::unique_ptr<ClientWindow> startWindow(const QString &executable, const QString &windowClass, bool late = false);

    QTemporaryDir m_dir;
    DisplayConnection m_display;
    QProcess m_windowManager;
    std::unique_ptr<ClientWindow> m_alpha;
    std::unique_ptr<ClientWindow> m_beta;
    // A second window of alpha-game, with a class of its own.
    std::unique_ptr<ClientWindow> m_alphaLauncher;
    // Another program whose window has alpha-game's class.
    std::unique_ptr<ClientWindow> m_alphaImpostor;
};

void TestX11ActiveWindow::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X display (the test runs under xvfb-run)");
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!openbox.isEmpty() && !xdotool.isEmpty(), "openbox and xdotool are needed (scripts/deps.sh)");
    QTRY_VERIFY_WITH_TIMEOUT(m_display.open(), 20000);
    xcb_connection_t *display = m_display.connection;
    QVERIFY(!windowManagerRuns(display));
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"),
                                    QStringLiteral("/dev/null")});
    QVERIFY(m_windowManager.waitForStarted());
    (void)QTest::qWaitFor([&] { return windowManagerRuns(display) || m_windowManager.state() == QProcess::NotRunning; },
                          20000);
    // What openbox said, should it never come up.
    QVERIFY2(windowManagerRuns(display), m_windowManager.readAll().constData());

    m_alpha = startWindow(QStringLiteral("alpha-game"), QStringLiteral("AlphaGame"));
    m_beta = startWindow(QStringLiteral("beta-notes"), QStringLiteral("BetaNotes"));
    m_alphaLauncher = startWindow(QStringLiteral("alpha-game"), QStringLiteral("AlphaLauncher"));
    m_alphaImpostor = startWindow(QStringLiteral("gamma-tool"), QStringLiteral("AlphaGame"));
    QVERIFY(m_alpha && m_beta && m_alphaLauncher && m_alphaImpostor);
}

void TestX11ActiveWindow::cleanupTestCase()
{
    m_alpha.reset();
    m_beta.reset();
    m_alphaLauncher.reset();
    m_alphaImpostor.reset();
    m_windowManager.terminate();
    m_windowManager.waitForFinished();
}

std::unique_ptr<ClientWindow> TestX11ActiveWindow::startWindow(const QString &executable, const QString &windowClass,
                                                               bool late)
{
    const QString path = m_dir.filePath(executable);
    if (!QFile::exists(path) && !QFile::copy(QStringLiteral(X11_TEST_WINDOW), path))
        return nullptr;
    auto window = std::make_unique<ClientWindow>();
    QStringList arguments{windowClass};
    if (late)
        arguments << QStringLiteral("--late");
    window->process->start(path, arguments);
    if (!window->process->waitForStarted())
        return nullptr;
    QProcess *process = window->process.get();
    if (!QTest::qWaitFor([process] { return process->canReadLine(); }, 10000))
        return nullptr;
    window->id = QString::fromLatin1(process->readLine().trimmed());
    return window;
}

bool TestX11ActiveWindow::activate(const QList<const ClientWindow *> &windows)
{
    QStringList arguments;
    for (const ClientWindow *window : windows)
        arguments << QStringLiteral("windowactivate") << QStringLiteral("--sync") << window->id;
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

void TestX11ActiveWindow::reportsExecutableClassAndPid()
{
    X11ActiveWindowSource source;
    QVERIFY(source.start());
    QVERIFY(source.tellsActiveWindow());

    // (The last window started, gamma-tool's, is in front: its class is alpha-game's.)
    QVERIFY(activate({m_alpha.get()}));
    QTRY_COMPARE(source.current().pid, m_alpha->process->processId());
    QCOMPARE(source.current().windowClass, QStringLiteral("AlphaGame"));
    QCOMPARE(source.current().executable, QStringLiteral("alpha-game"));
    // Both parts of WM_CLASS.
    QCOMPARE(source.current().windowInstance, QStringLiteral("alphagame"));

    QSignalSpy changes(&source, &ActiveWindowSource::activeWindowChanged);
    QVERIFY(activate({m_beta.get()}));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("BetaNotes"));
    QCOMPARE(source.current().executable, QStringLiteral("beta-notes"));
    QCOMPARE(source.current().pid, m_beta->process->processId());
    // One change, to beta; the window manager may pass through "no window"
    // between the two, but no other window may be told.
    QVERIFY(!changes.isEmpty());
    for (const QList<QVariant> &change : std::as_const(changes)) {
        const auto told = change.at(0).value<ActiveWindow>();
        QVERIFY2(!told.isKnown() || told == source.current(), qPrintable(told.windowClass));
    }
    QCOMPARE(changes.last().at(0).value<ActiveWindow>(), source.current());

    // The window manager's client list, each application once: alpha-game's
    // two windows are one, with its first window's class; the other program
    // whose window has that class is one of its own.
    const QList<ActiveWindow> open = QCoro::waitFor(source.openWindows());
    QCOMPARE(open, (QList<ActiveWindow>{{m_alpha->process->processId(), QStringLiteral("alpha-game"),
                                         QStringLiteral("AlphaGame"), QStringLiteral("alphagame")},
                                        {m_beta->process->processId(), QStringLiteral("beta-notes"),
                                         QStringLiteral("BetaNotes"), QStringLiteral("betanotes")},
                                        {m_alphaImpostor->process->processId(), QStringLiteral("gamma-tool"),
                                         QStringLiteral("AlphaGame"), QStringLiteral("alphagame")}}));
    // Listing left the events to come readable: the next change still arrives.
    QVERIFY(activate({m_alpha.get()}));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("AlphaGame"));
}

void TestX11ActiveWindow::windowThatTellsItsProcessLateIsIdentifiedAgain()
{
    X11ActiveWindowSource source;
    QVERIFY(source.start());
    const std::unique_ptr<ClientWindow> late = startWindow(QStringLiteral("delta-game"), QStringLiteral("DeltaGame"), true);
    QVERIFY(late);

    QVERIFY(activate({late.get()}));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("DeltaGame"));
    QCOMPARE(source.current().pid, qint64(0));
    QVERIFY(source.current().executable.isEmpty());

    // Told while the window stays in front: no focus change needed.
    QSignalSpy changes(&source, &ActiveWindowSource::activeWindowChanged);
    QVERIFY(late->command("pid"));
    QTRY_COMPARE(source.current().executable, QStringLiteral("delta-game"));
    QCOMPARE(source.current().pid, late->process->processId());
    QCOMPARE(source.current().windowClass, QStringLiteral("DeltaGame"));
    QCOMPARE(changes.size(), 1);

    QVERIFY(late->command("class DeltaLevel"));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("DeltaLevel"));
    QCOMPARE(source.current().windowInstance, QStringLiteral("deltalevel"));
    QCOMPARE(changes.size(), 2);

    // Once another window is in front, the earlier one's changes are not its.
    QVERIFY(activate({m_beta.get()}));
    QTRY_COMPARE(source.current().windowClass, QStringLiteral("BetaNotes"));
    changes.clear();
    QVERIFY(late->command("class DeltaMenu"));
    // A round trip of the source's own connection takes in whatever the
    // server sent it before; listing then has the events read.
    (void)QCoro::waitFor(source.openWindows());
    QCoreApplication::processEvents();
    QVERIFY(changes.isEmpty());
    QCOMPARE(source.current().windowClass, QStringLiteral("BetaNotes"));
}

void TestX11ActiveWindow::switchesTheSimulatedMouse()
{
    auto *x11 = new X11ActiveWindowSource;
    FollowerRig rig;
    // The rig's follower watches the fake source; this one watches X, with
    // the event loop's timer.
    ProfileFollower follower(*x11, rig.mice);
    x11->setParent(&follower);
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    const QString name = QStringLiteral("USB DONGLE");
    ProfileStore store(rig.storage);
    store.initProfiles(name);
    // Profile 1 follows alpha-game (with its class, as the link dialog
    // stores it), profile 2 nothing.
    QVERIFY(store.setProfiles([](const QList<Profile> &profiles) {
        QList<Profile> result = profile_links::unlinked(profiles, 1, QStringLiteral("game-bin"));
        result = profile_links::unlinked(result, 2, QStringLiteral("krita"));
        return profile_links::linked(result, 1, {QStringLiteral("alpha-game"), QStringLiteral("AlphaGame")});
    }));
    QVERIFY(activate({m_beta.get()}));
    rig.mice.start();
    QVERIFY(x11->start());
    follower.start();

    QVERIFY(activate({m_alpha.get()}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.dpi1(mouse), int(FollowerRig::gameDpi), 1000);
    QTRY_VERIFY(!follower.isBusy());
    QCOMPARE(rig.activeProfile(name), 1);
    QCOMPARE(rig.activations(mouse), 1);

    QVERIFY(activate({m_beta.get()}));
    QTRY_COMPARE_WITH_TIMEOUT(rig.activeProfile(name), 0, 1000);
    QTRY_VERIFY(!follower.isBusy());
    QCOMPARE(rig.activations(mouse), 2);
    QCOMPARE(rig.dpi1(mouse), rig.mice.storedProfiles(name).at(0).defaultConfig()->dpi1_value);

    // A fast Alt+Tab through five windows that ends on alpha: one activation.
    QSignalSpy switched(&follower, &ProfileFollower::switched);
    QVERIFY(activate({m_alpha.get(), m_beta.get(), m_alpha.get(), m_beta.get(), m_alpha.get()}));
    QTRY_COMPARE(switched.size(), 1);
    QTRY_VERIFY(!follower.isBusy());
    QCOMPARE(rig.activations(mouse), 3);
    QCOMPARE(rig.activeProfile(name), 1);

    // Another window of alpha-game: its profile is active already, nothing is written.
    QSignalSpy settled(&follower, &ProfileFollower::settled);
    QVERIFY(activate({m_alphaLauncher.get()}));
    QTRY_COMPARE(x11->current().windowClass, QStringLiteral("AlphaLauncher"));
    QTRY_COMPARE(settled.size(), 1);
    QCOMPARE(rig.activations(mouse), 3);
    QCOMPARE(switched.size(), 1);

    // A window of alpha-game's class whose process is not known is not
    // alpha-game's: the hand-chosen profile stays. Once the window tells its
    // process it is, and the profile follows without a focus change.
    QVERIFY(activate({m_beta.get()}));
    QTRY_COMPARE(switched.size(), 2);
    QTRY_VERIFY(!follower.isBusy());
    QCOMPARE(rig.activeProfile(name), 0);
    const std::unique_ptr<ClientWindow> late = startWindow(QStringLiteral("alpha-game"), QStringLiteral("AlphaGame"), true);
    QVERIFY(late);
    settled.clear();
    QVERIFY(activate({late.get()}));
    QTRY_COMPARE(x11->current().windowClass, QStringLiteral("AlphaGame"));
    QVERIFY(x11->current().executable.isEmpty());
    QTRY_COMPARE(settled.size(), 1);
    QCOMPARE(switched.size(), 2);
    QCOMPARE(rig.activeProfile(name), 0);

    QVERIFY(late->command("pid"));
    QTRY_COMPARE(switched.size(), 3);
    QTRY_VERIFY(!follower.isBusy());
    QCOMPARE(rig.activeProfile(name), 1);
    QCOMPARE(rig.activations(mouse), 5);
}

QTEST_GUILESS_MAIN(TestX11ActiveWindow)
#include "tst_x11activewindow.moc"
