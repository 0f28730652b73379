/*
 * Tests the desktop host inside the test process: its window, closing to the tray, language,
 * quitting, and work put off until the first frame. A test builds a Host on its own temporary data
 * folder, directly or through HostFixture, then calls createWindow() and, where it needs the tray,
 * setUp(). Values the host should find at start are written to the store before the Host is
 * constructed. Where the exit status matters, runEventLoop() runs the loop with a time limit, so a
 * quit that never comes fails the test instead of hanging it.
 */
#include "host/Host.h"

#include "demo/DemoMouse.h"
#include "device/sim/MouseFirmware.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using pelmar::Host;
using pelmar::HostOptions;

namespace {

// A host with its own data folder, window created and set up.
struct HostFixture
{
    explicit HostFixture(bool trayAvailable, const QString &storedLanguage = {})
    {
        Host::Environment environment;
        environment.trayAvailable = trayAvailable;
        environment.dataDirectory = dataDir.path();
        // Written before the Host is constructed, so the host finds the language already stored
        // when it starts.
        if (!storedLanguage.isEmpty())
            QVERIFY(pelmar::KeyValueStore(dataDir.path()).setItem(QStringLiteral("language"), storedLanguage));
        host = std::make_unique<Host>(HostOptions{}, environment);
    }

    // Creates the window first and sets up the rest only if that worked, so the logged error
    // belongs to the step that failed.
    bool start()
    {
        QString error;
        const bool ok = host->createWindow(&error) && host->setUp(&error);
        if (!ok)
            qWarning() << error;
        return ok;
    }

    QObject *router() const { return host->mainWindow()->findChild<QObject *>(QStringLiteral("router")); }
    // Gives null if the property holds no item.
    QQuickItem *page() const { return host->mainWindow()->property("currentPage").value<QQuickItem *>(); }

    // Declared before host and so destroyed after it: the folder still exists while the host shuts
    // down.
    QTemporaryDir dataDir;
    std::unique_ptr<Host> host;
};

// Runs the application's event loop the way main() does and returns its exit
// status; a loop nobody ends is stopped after `guardMs` with status -2.
int runEventLoop(int guardMs = 10000)
{
    QTimer guard;
    guard.setSingleShot(true);
    // Status -2 marks the time limit, so it can't be mistaken for the 0 of a normal quit. The
    // timer is local and is gone once this function returns, so it can't end a later loop.
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-2); });
    guard.start(guardMs);
    return QCoreApplication::exec();
}

// Where the demo's simulated mouse lives: a tray and the simulated backend.
Host::Environment demoEnvironment(const QString &dataDirectory)
{
    Host::Environment environment;
    environment.trayAvailable = true;
    environment.dataDirectory = dataDirectory;
    environment.deviceBackend = pelmar::DeviceServices::Backend::Simulated;
    return environment;
}

// Goes together with demoEnvironment(): the option asks for demo mode, while the environment
// selects the simulated backend.
HostOptions demoOptions(bool hidden = false)
{
    HostOptions options;
    options.demo = true;
    options.hidden = hidden;
    return options;
}

} // namespace

class TestHostWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowFollowsTheWindowTable();
    void storesDarkColourMode_data();
    void storesDarkColourMode();
    void closeHidesAndTrayBringsTheSamePageBack();
    void secondStartShowsWithoutUnminimizing();
    void quitItemEndsWithStatusZero();
    void withoutTrayClosingQuits();
    void trayFollowsStoredLanguage_data();
    void trayFollowsStoredLanguage();
    void trayFollowsLanguageChanges();
    void trayCommandBeforeSetUpSucceeds();
    void brokenWindowFailsStartUp();
    void batteryWatchWaitsForTheFirstFrame_data();
    void batteryWatchWaitsForTheFirstFrame();
    void stepsAfterTheFirstFrameRunOnceFromTheEventLoop_data();
    void stepsAfterTheFirstFrameRunOnceFromTheEventLoop();
    void demoModeAddsSimulatedMouseMenuAboveQuit_data();
    void demoModeAddsSimulatedMouseMenuAboveQuit();

private:
    // A member, so the folder lasts for all tests of the class and not just for initTestCase().
    QTemporaryDir m_config;
};

void TestHostWindow::initTestCase()
{
    // The tray's start-at-login item looks at the autostart folder: not the user's.
    QVERIFY(m_config.isValid());
    // Set before the first test creates a Host, so each host made here sees this folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestHostWindow::windowFollowsTheWindowTable()
{
    HostFixture fixture(true);
    QVERIFY(fixture.start());
    QQuickWindow *window = fixture.host->mainWindow();
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("main"));
    QCOMPARE(window->title(), QStringLiteral("Pelmar"));
    QCOMPARE(window->size(), QSize(1550, 810));
    QVERIFY(window->isVisible());
    // A zero minimum and the widget maximum mean that the window sets no size limits of its own.
    QCOMPARE(window->minimumSize(), QSize(0, 0));
    QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(!(window->flags() & Qt::FramelessWindowHint));
    QVERIFY(!(window->flags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(window->windowStates(), Qt::WindowNoState);
    QCOMPARE(window->color(), QColor(QStringLiteral("#1A202C")));
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Far below the starting size of 1550 x 810, to show that small sizes are not refused. The
    // platform may apply a resize later, hence the retrying comparison.
    window->resize(200, 100);
    QTRY_COMPARE(window->size(), QSize(200, 100));
}

void TestHostWindow::storesDarkColourMode_data()
{
    QTest::addColumn<QString>("storedBefore");
    // A null string stands for no stored value. The test asks isNull(), so this row skips the
    // write and starts from an empty store.
    QTest::newRow("nothing stored") << QString();
    QTest::newRow("light stored") << QStringLiteral("light");
    QTest::newRow("dark stored") << QStringLiteral("dark");
}

// The stored value must end up as dark whatever was there before, "light" included, and
// createWindow() alone has to achieve it, since setUp() is not called here.
void TestHostWindow::storesDarkColourMode()
{
    QFETCH(QString, storedBefore);
    QTemporaryDir dataDir;
    if (!storedBefore.isNull())
        QVERIFY(pelmar::KeyValueStore(dataDir.path()).setItem(Host::colorModeKey, storedBefore));
    Host::Environment environment;
    environment.trayAvailable = true;
    environment.dataDirectory = dataDir.path();
    Host host(HostOptions{}, environment);
    QString error;
    QVERIFY2(host.createWindow(&error), qPrintable(error));
    // The key is spelled out rather than taken from Host::colorModeKey, so changing the constant,
    // and with it where existing settings are found, fails here.
    QCOMPARE(host.store().getItem(QStringLiteral("pelmar-ui-color-mode")), QStringLiteral("dark"));
}

void TestHostWindow::closeHidesAndTrayBringsTheSamePageBack()
{
    HostFixture fixture(true);
    QVERIFY(fixture.start());
    QQuickWindow *window = fixture.host->mainWindow();
    // Leaves the start page first. A window that was rebuilt or reloaded would come back without
    // this page and its product name.
    QVERIFY(QMetaObject::invokeMethod(fixture.router(), "navigate", Q_ARG(QString, QStringLiteral("/detail?productName=M1"))));
    // Turns null by itself if the page is deleted, so the later comparison can't work on a
    // dangling pointer.
    QPointer<QQuickItem> page = fixture.page();
    QCOMPARE(page->objectName(), QStringLiteral("settingsPage"));

    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // close() returns false when the window refuses the close event, which is what hiding instead
    // of closing looks like from outside.
    QVERIFY(!window->close());
    // Delivers queued events first, so a late close or quit would show in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(!window->isVisible());
    QVERIFY(window->handle()); // hidden, not destroyed
    QCOMPARE(lastWindowClosed.size(), 0);
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

    QSignalSpy activated(fixture.host.get(), &Host::mainWindowActivated);
    // Emits the icon's own signal in place of a real click. The count is checked right after it,
    // so the host must react directly and not through the event loop.
    emit fixture.host->tray()->icon()->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(activated.size(), 1);
    QVERIFY(window->isVisible());
    QCOMPARE(fixture.page(), page.data()); // same page object, no reload
    QCOMPARE(page->property("productName").toString(), QStringLiteral("M1"));
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestHostWindow::secondStartShowsWithoutUnminimizing()
{
    HostFixture fixture(true);
    QVERIFY(fixture.start());
    QQuickWindow *window = fixture.host->mainWindow();
    window->showMinimized();
    QTRY_VERIFY(window->windowStates() & Qt::WindowMinimized);

    fixture.host->activateMainWindow();
    QVERIFY(window->isVisible());
    // Activation shows the window but keeps its minimized state. Only a hidden window visibly
    // comes back, as the second half of the test checks.
    QVERIFY(window->windowStates() & Qt::WindowMinimized);

    window->close();
    QVERIFY(!window->isVisible());
    fixture.host->activateMainWindow();
    QVERIFY(window->isVisible());
}

void TestHostWindow::quitItemEndsWithStatusZero()
{
    HostFixture fixture(true);
    QVERIFY(fixture.start());
    fixture.host->mainWindow()->close(); // also while the window is hidden
    // The zero timer fires only once the loop runs. Triggered directly, the quit would come before
    // exec() and have no loop to end.
    QTimer::singleShot(0, fixture.host->tray()->quitAction(), &QAction::trigger);
    QCOMPARE(runEventLoop(), 0);
}

void TestHostWindow::withoutTrayClosingQuits()
{
    HostFixture fixture(false);
    // Has to be registered before start(), which logs the warning. Qt Test also fails the test if
    // the message never comes, so this checks the warning as well.
    QTest::ignoreMessage(QtWarningMsg, "no system tray on this desktop: closing the window quits Pelmar");
    QVERIFY(fixture.start());
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    // Closes from inside the running loop, so that closing the last window can end it with status
    // 0.
    QTimer::singleShot(0, fixture.host->mainWindow(), &QWindow::close);
    QCOMPARE(runEventLoop(), 0);
    QCOMPARE(lastWindowClosed.size(), 1);
}

void TestHostWindow::trayFollowsStoredLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    // The default is Chinese: nothing stored and an unsupported language both give it, while the
    // short code "en" counts as English just as "en_US" does.
    QTest::newRow("nothing stored") << QString() << "退出";
    QTest::newRow("zh_CN") << "zh_CN" << "退出";
    QTest::newRow("en_US") << "en_US" << "Quit";
    QTest::newRow("en") << "en" << "Quit";
    QTest::newRow("unsupported de_DE") << "de_DE" << "退出";
}

void TestHostWindow::trayFollowsStoredLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    HostFixture fixture(true, stored);
    QVERIFY(fixture.start());
    QCOMPARE(fixture.host->tray()->quitAction()->text(), text);
}

void TestHostWindow::trayFollowsLanguageChanges()
{
    HostFixture fixture(true);
    QVERIFY(fixture.start());
    // No events are processed before the text is compared, so the tray has to follow the change
    // within this call.
    fixture.host->language().changeLanguage(QStringLiteral("en_US"));
    QCOMPARE(fixture.host->tray()->quitAction()->text(), QStringLiteral("Quit"));
    fixture.host->language().changeLanguage(QStringLiteral("zh_CN"));
    QCOMPARE(fixture.host->tray()->quitAction()->text(), QStringLiteral("退出"));
}

void TestHostWindow::trayCommandBeforeSetUpSucceeds()
{
    HostFixture fixture(true);
    // The tray exists only after setUp(). A language command that comes earlier must still report
    // success, with no menu there to change.
    QVERIFY(!fixture.host->tray());
    QVERIFY(fixture.host->updateTrayLanguage(QStringLiteral("en_US")));
}

void TestHostWindow::brokenWindowFailsStartUp()
{
    QTemporaryDir dataDir;
    Host::Environment environment;
    environment.dataDirectory = dataDir.path();
    // A resource path that does not exist, so loading the window fails.
    environment.mainQml = QUrl(QStringLiteral("qrc:/nowhere/Main.qml"));
    Host host(HostOptions{}, environment);

    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nowhere/Main.qml")));
    QVERIFY(!host.createWindow(&error));
    QVERIFY2(error.contains(QLatin1String("qrc:/nowhere/Main.qml")), qPrintable(error));
    // A failed creation must leave no half-built window behind.
    QVERIFY(!host.mainWindow());
    const QString message = Host::fatalMessage(error);
    QVERIFY(message.startsWith(QLatin1String("error while running Pelmar: ")));
    QVERIFY(message.endsWith(error));
    QCOMPARE(Host::setupFailedExitCode, 101);
}

void TestHostWindow::batteryWatchWaitsForTheFirstFrame_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("started hidden") << true;
}

// The battery watch's query is the only frame the demo mouse gets at start:
// a shown window has presented its first frame before it is sent; a window
// started hidden presents none, and the watch must not wait for one.
void TestHostWindow::batteryWatchWaitsForTheFirstFrame()
{
    QFETCH(bool, hidden);
    QTemporaryDir dataDir;
    Host host(demoOptions(hidden), demoEnvironment(dataDir.path()));
    pelmar::sim::MouseFirmware *mouse = host.devices().demoMouse()->activeFirmware();
    QVERIFY(mouse);
    // Attached before the window exists, so a query sent at any point during start-up is counted.
    QSignalSpy sent(mouse, &pelmar::sim::MouseFirmware::frameReceived);

    QString error;
    QVERIFY2(host.createWindow(&error) && host.setUp(&error), qPrintable(error));
    QCOMPARE(host.mainWindow()->isVisible(), !hidden);
    if (!hidden) {
        // No event loop has run since the window was created, so a query sent directly from
        // setUp() would already be counted here.
        QCOMPARE(sent.size(), 0);
        QSignalSpy frames(host.mainWindow(), &QQuickWindow::frameSwapped);
        QTRY_VERIFY(!frames.isEmpty());
    }
    // Holds for both rows: a shown window has had its frame by now, and a hidden one gets the
    // query without any.
    QTRY_VERIFY(!sent.isEmpty());
}

void TestHostWindow::stepsAfterTheFirstFrameRunOnceFromTheEventLoop_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("askedAfterAFrame");
    QTest::newRow("shown, asked before its first frame") << false << false;
    QTest::newRow("shown, asked after its first frame") << false << true;
    QTest::newRow("started hidden") << true << false;
}

// main() sets up the tray this way. A shown window's step waits for its first
// frame; a hidden window presents none, and a shown one may already have
// presented it: then the step must not wait for a frame that is not coming.
// Never run inline, so that a failing step can end the event loop.
void TestHostWindow::stepsAfterTheFirstFrameRunOnceFromTheEventLoop()
{
    QFETCH(bool, hidden);
    QFETCH(bool, askedAfterAFrame);
    QTemporaryDir dataDir;
    Host host(demoOptions(hidden), demoEnvironment(dataDir.path()));
    QString error;
    QVERIFY2(host.createWindow(&error), qPrintable(error));
    QSignalSpy presented(&host, &Host::firstFramePresented);
    // Waits until the first frame is over, so the step below is registered too late to catch it.
    if (askedAfterAFrame)
        QTRY_COMPARE(presented.size(), 1);

    int runs = 0;
    // Stays -1 until the step runs, which keeps "not run" apart from "run before any frame",
    // recorded as 0.
    qsizetype framesBeforeTheStep = -1;
    host.runAfterFirstFrame([&] {
        ++runs;
        framesBeforeTheStep = presented.size();
    });
    // Checked before any event is processed: a step run inline would already have made this 1.
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    // Shown rows must record 1, so the step came after the first frame. The hidden row must record
    // 0, so it waited for none.
    QCOMPARE(framesBeforeTheStep, hidden ? 0 : 1);

    if (!hidden) {
        QSignalSpy later(host.mainWindow(), &QQuickWindow::frameSwapped);
        // Three more frames give a step that is wrongly tied to every frame the chance to run
        // again.
        QTRY_VERIFY(later.size() >= 3);
    } else {
        QCoreApplication::processEvents();
    }
    QCOMPARE(runs, 1);
    // The first-frame signal must not repeat either, although further frames were shown.
    QCOMPARE(presented.size(), hidden ? 0 : 1);
}

void TestHostWindow::demoModeAddsSimulatedMouseMenuAboveQuit_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("submenuTitle");
    QTest::addColumn<QString>("quitText");
    QTest::newRow("zh_CN") << "zh_CN" << "模拟鼠标" << "退出";
    QTest::newRow("en_US") << "en_US" << "Simulated mouse" << "Quit";
}

void TestHostWindow::demoModeAddsSimulatedMouseMenuAboveQuit()
{
    QFETCH(QString, lang);
    QFETCH(QString, submenuTitle);
    QFETCH(QString, quitText);

    QTemporaryDir dataDir;
    QVERIFY(pelmar::KeyValueStore(dataDir.path()).setItem(QStringLiteral("language"), lang));
    const Host::Environment environment = demoEnvironment(dataDir.path());
    QString error;
    {
        // The inner scope ends the demo host before the plain one is built, so the two never exist
        // together.
        Host host(demoOptions(), environment);
        QVERIFY2(host.createWindow(&error) && host.setUp(&error), qPrintable(error));

        QVERIFY(host.devices().demoMouse());
        const QList<QAction *> actions = host.tray()->menu()->actions();
        // At least three entries, because only the first and the last are pinned here: the mouse
        // submenu on top and the quit item at the bottom.
        QVERIFY(actions.size() >= 3);
        QVERIFY(actions.first()->menu());
        QCOMPARE(actions.first()->text(), submenuTitle);
        QCOMPARE(actions.last(), host.tray()->quitAction());
        QCOMPARE(actions.last()->text(), quitText);
    }

    // Without the demo the menu is the start-at-login item and the quit item.
    QTemporaryDir plainDir;
    // Keeps the tray setting but takes a new data folder, so the language stored for the demo host
    // does not carry over.
    Host::Environment plain = environment;
    plain.dataDirectory = plainDir.path();
    plain.deviceBackend = pelmar::DeviceServices::Backend::None;
    Host plainHost(HostOptions{}, plain);
    QVERIFY2(plainHost.createWindow(&error) && plainHost.setUp(&error), qPrintable(error));
    QVERIFY(!plainHost.devices().demoMouse());
    const QList<QAction *> plainActions = plainHost.tray()->menu()->actions();
    // The separator counts as an action: autostart, separator and quit make 3.
    QCOMPARE(plainActions.size(), 3);
    QCOMPARE(plainActions.first()->objectName(), QStringLiteral("autostart"));
    QVERIFY(plainActions.at(1)->isSeparator());
    QCOMPARE(plainActions.last(), plainHost.tray()->quitAction());
}

// The tray menu is a widget, so this test needs a full application object and not the GUI-less
// one.
QTEST_MAIN(TestHostWindow)
#include "tst_hostwindow.moc"
