#include "host/Host.h"

#include "common/AppInfo.h"
#include "common/Logging.h"
#include "controls/AccessibleQuickItems.h"
#include "demo/DemoMenu.h"
#include "demo/DemoMouse.h"
#include "focus/ActiveWindowSources.h"
#include "focus/FocusLogging.h"
#include "focus/ProfileFollower.h"
#include "host/AutostartItem.h"
#include "host/StartupTrace.h"
#include "i18n/I18nSingleton.h"
#include "profiles/ProfilePanelModel.h"
#include "session/MouseSessions.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <memory>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PelmarPlugin)

namespace pelmar {

namespace {

// The applications with windows open, Pelmar's own aside, for the link dialog.
QCoro::Task<AppLinks> openApplicationsOf(QPointer<ActiveWindowSource> source)
{
    AppLinks applications;
    if (!source)
        co_return applications;
    const QList<ActiveWindow> windows = co_await source->openWindows();
    for (const ActiveWindow &window : windows) {
        if (window.pid != QCoreApplication::applicationPid())
            applications.append({window.executable, window.windowClass});
    }
    co_return applications;
}

} // namespace

Host::Environment Host::systemEnvironment()
{
    // Each field is found on the system when it is first needed.
    return {};
}

Host::Host(const HostOptions &options, const Environment &environment, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_environment(environment)
    , m_store(environment.dataDirectory)
    , m_language(m_store)
    , m_devices(std::make_unique<DeviceServices>(
          environment.deviceBackend.value_or(DeviceServices::backendFor(options.demo)), m_store, m_language,
          options.demoModel))
    , m_batteryWatch(m_devices->registry(), m_devices->link())
{
    I18nSingleton::setInstance(&m_language);
    installAccessibleQuickItems();
    m_language.setTrayLanguageCommand([this](const QString &lang) { return updateTrayLanguage(lang); });
    StartupTrace::step("engine created");
}

Host::~Host()
{
    ProfilePanelModel::setDesktop(false, {});
    m_language.setTrayLanguageCommand({});
}

bool Host::createWindow(QString *error)
{
    // The interface is always dark; the choice is stored like the toolkit
    // stores it, before any page reads it. Written only when it differs: a
    // write waits for the disk, and this one would wait before the first frame.
    if (m_store.getItem(colorModeKey) != colorMode && !m_store.setItem(colorModeKey, colorMode))
        qCWarning(lcHost).noquote() << "could not store the colour mode:" << m_store.lastError();

    // The static QML module lives at qrc:/Pelmar; its QML types are found
    // through the qmldir there.
    m_engine.addImportPath(QStringLiteral("qrc:/"));

    QStringList loadErrors;
    const auto collect = connect(&m_engine, &QQmlEngine::warnings, this, [&loadErrors](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            loadErrors.append(warning.toString());
    });
    // The desktop is asked about its tray this early only when a hidden start
    // depends on it.
    const bool hidden = m_options.hidden && startsHidden(m_options.hidden, trayAvailable());
    if (m_options.hidden && !hidden)
        qCInfo(lcHost) << "--hidden, but there is no tray to come back from: showing the window";
    if (hidden)
        m_engine.setInitialProperties({{QStringLiteral("visible"), false}});
    m_engine.load(m_environment.mainQml);
    disconnect(collect);
    StartupTrace::step("QML loaded");

    QQuickWindow *window = mainWindow();
    if (!window) {
        *error = QStringLiteral("the main window could not be created from %1: %2")
                     .arg(m_environment.mainQml.toString(),
                          loadErrors.isEmpty() ? QStringLiteral("no window labelled \"main\"")
                                               : loadErrors.join(QLatin1String("; ")));
        return false;
    }
    if (!hidden)
        window->requestActivate();
    // frameSwapped may come from a render thread: log on the main thread.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            StartupTrace::step("first frame");
            m_firstFramePresented = true;
            emit firstFramePresented();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return true;
}

bool Host::setUp(QString *error)
{
    DemoMouse *demoMouse = m_devices->demoMouse();
    Tray::MenuExtension menuExtension = [this, demoMouse](QMenu &menu, const QString &lang) {
        if (demoMouse)
            addDemoMenu(menu, *demoMouse, lang);
        if (m_trayProfiles)
            m_trayProfiles->addTo(menu, lang);
        addAutostartItem(menu, lang);
    };
    m_tray = std::make_unique<Tray>(m_environment.trayImagePath, std::move(menuExtension));
    if (!m_tray->quitAction() || m_tray->icon()->contextMenu() != m_tray->menu()) {
        m_tray.reset();
        *error = QStringLiteral("the tray menu could not be created");
        return false;
    }
    connect(m_tray.get(), &Tray::activationRequested, this, &Host::activateMainWindow);
    connect(m_tray.get(), &Tray::quitRequested, this, [] { QCoreApplication::exit(0); });

    if (trayAvailable()) {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        if (QQuickWindow *window = mainWindow())
            window->installEventFilter(&m_hideOnClose);
    } else {
        qCWarning(lcHost) << "no system tray on this desktop: closing the window quits Pelmar";
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    startProfileFollower();
    m_language.apply();

    m_trayBattery = std::make_unique<TrayBattery>(*m_tray, m_batteryWatch, m_language);
    // The watch lists the mice and sends each its battery query: nothing the
    // window shows, so it starts once the first frame is out. A window that
    // starts hidden presents no frame; then it starts on the next pass of the
    // event loop.
    runAfterFirstFrame([this] {
        m_batteryWatch.start();
        m_devices->mouseSessions().start();
        if (m_windowSource->start())
            m_follower->start();
    });
    StartupTrace::step("tray set up");
    return true;
}

void Host::startProfileFollower()
{
    // Asking the session bus whether KWin is there is a round trip, but only
    // on Wayland, and only once.
    const ActiveWindowSourceKind kind = chooseActiveWindowSource(DesktopSession::current());
    m_windowSource = makeActiveWindowSource(kind);
    qCInfo(lcFocus).noquote() << "active window source:" << m_windowSource->name();
    m_follower = std::make_unique<ProfileFollower>(*m_windowSource, m_devices->mouseSessions());
    m_trayProfiles = std::make_unique<TrayProfiles>(*m_tray, m_devices->mouseSessions(),
                                                    m_windowSource->tellsActiveWindow() ? m_follower.get() : nullptr,
                                                    m_language);
    connect(m_trayProfiles.get(), &TrayProfiles::menuOutdated, this, [this] { updateTrayLanguage(m_language.lang()); });
    // The link dialog offers the applications with windows open, Pelmar aside.
    ActiveWindowSource *source = m_windowSource.get();
    ProfilePanelModel::setDesktop(source->tellsActiveWindow(), [source] { return openApplicationsOf(source); });
}

void Host::runAfterFirstFrame(std::function<void()> step)
{
    QQuickWindow *window = mainWindow();
    if (window && window->isVisible() && !m_firstFramePresented)
        connect(this, &Host::firstFramePresented, this, std::move(step), Qt::SingleShotConnection);
    else
        QTimer::singleShot(0, this, std::move(step));
}

bool Host::trayAvailable()
{
    if (!m_environment.trayAvailable)
        m_environment.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    return *m_environment.trayAvailable;
}

QString Host::fatalMessage(const QString &error)
{
    return QStringLiteral("error while running %1: %2").arg(QLatin1String(AppInfo::productName), error);
}

QQuickWindow *Host::mainWindow() const
{
    const QList<QObject *> roots = m_engine.rootObjects();
    for (QObject *root : roots) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (window && window->objectName() == mainWindowLabel)
            return window;
    }
    return nullptr;
}

bool Host::updateTrayLanguage(const QString &lang)
{
    // Before the tray exists there is nothing to update.
    if (!m_tray)
        return true;
    return m_tray->updateTrayLanguage(lang);
}

void Host::activateMainWindow()
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    // setVisible rather than show(): show() would also un-minimize.
    window->setVisible(true);
    window->requestActivate();
    window->raise();
    qCInfo(lcHost) << "main window activated";
    emit mainWindowActivated();
}

void Host::reportFirstFrame(const QElapsedTimer &sinceStart, bool quitAfter)
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    // frameSwapped comes from the render thread: take the time there, print
    // on the main thread.
    connect(
        window, &QQuickWindow::frameSwapped, window,
        [sinceStart, quitAfter] {
            const qint64 elapsedMs = sinceStart.elapsed();
            QMetaObject::invokeMethod(
                qApp,
                [elapsedMs, quitAfter] {
                    QTextStream(stdout) << "first frame after " << elapsedMs << " ms" << Qt::endl;
                    if (quitAfter)
                        QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

void Host::reportFrameRate()
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    auto frames = std::make_shared<std::atomic<int>>(0);
    connect(window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::DirectConnection);
    auto *second = new QTimer(this);
    connect(second, &QTimer::timeout, this, [frames] {
        QTextStream(stdout) << "fps " << frames->exchange(0) << Qt::endl;
    });
    second->start(1000);
}

} // namespace pelmar
