#pragma once

#include "host/DeviceServices.h"
#include "host/HideOnClose.h"
#include "host/HostOptions.h"
#include "host/Tray.h"
#include "host/TrayBattery.h"
#include "host/TrayProfiles.h"
#include "i18n/LanguageService.h"
#include "session/BatteryWatch.h"
#include "storage/KeyValueStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQuickWindow;

namespace pelmar {

class ActiveWindowSource;
class ProfileFollower;

// The native side of the program: the main window, the tray and the
// close-to-hide rule, and the one command the interface sends to the host.
// main() creates it after the single-instance check, calls createWindow(),
// and runs setUp() once the window's first frame is out (runAfterFirstFrame).
class Host : public QObject
{
    Q_OBJECT

public:
    static inline const QString mainWindowLabel = QStringLiteral("main");
    static inline const QUrl mainQml = QUrl(QStringLiteral("qrc:/Pelmar/Main.qml"));
    // The toolkit's colour-mode choice, always dark.
    static inline const QString colorModeKey = QStringLiteral("pelmar-ui-color-mode");
    static inline const QString colorMode = QStringLiteral("dark");
    // Exit status when the window or the set-up step fails.
    static constexpr int setupFailedExitCode = 101;

    struct Environment
    {
        // Whether the desktop shows tray icons. Without one, closing the
        // window quits: hiding it would leave no way back. Unset: asked of
        // the desktop when first needed (a round trip on the session bus).
        std::optional<bool> trayAvailable;
        QString trayImagePath = Tray::defaultImagePath;
        QUrl mainQml = Host::mainQml;
        // Empty: the user's data folder.
        QString dataDirectory;
        // Empty: chosen from the options (simulated mouse for --demo).
        std::optional<DeviceServices::Backend> deviceBackend;
    };
    static Environment systemEnvironment();

    explicit Host(const HostOptions &options, const Environment &environment = systemEnvironment(),
                  QObject *parent = nullptr);
    ~Host() override;

    // Whether the window starts hidden: only when asked to and a tray gives
    // the way back to it.
    static bool startsHidden(bool hiddenRequested, bool trayAvailable) { return hiddenRequested && trayAvailable; }

    // Creates the main window from the QML module: visible and focused, or
    // hidden when startsHidden().
    bool createWindow(QString *error);
    // The set-up step: builds the tray, then attaches close-to-hide to the
    // window labelled "main", then applies the stored language (which sets
    // the tray text), then starts the battery watch behind the tray's tooltip.
    bool setUp(QString *error);

    // Runs `step` from the event loop once the main window has presented its
    // first frame; for a window that is hidden or already shown, on the next
    // pass of the event loop. What the window does not show (the tray, the
    // battery watch) waits, so the first frame comes sooner.
    void runAfterFirstFrame(std::function<void()> step);

    // The line written to standard error when createWindow() or setUp() fails.
    static QString fatalMessage(const QString &error);

    // The top-level window labelled "main", or null.
    QQuickWindow *mainWindow() const;
    Tray *tray() const { return m_tray.get(); }
    LanguageService &language() { return m_language; }
    KeyValueStore &store() { return m_store; }
    QQmlApplicationEngine &engine() { return m_engine; }
    bool demoMode() const { return m_options.demo; }
    DeviceServices &devices() { return *m_devices; }
    BatteryWatch &batteryWatch() { return m_batteryWatch; }
    // Set up with the battery watch; null before.
    ActiveWindowSource *activeWindowSource() const { return m_windowSource.get(); }
    ProfileFollower *profileFollower() const { return m_follower.get(); }
    TrayProfiles *trayProfiles() const { return m_trayProfiles.get(); }
    // Known once setUp() has asked the desktop for a tray; false before.
    bool closeHidesWindow() const { return m_environment.trayAvailable.value_or(false); }

    // The update_tray_language command.
    bool updateTrayLanguage(const QString &lang);

    // Prints "first frame after <ms> ms" on standard output once the window
    // has shown its first frame, `ms` counted by `sinceStart`. With
    // `quitAfter`, the program then ends with status 0 (for measurements).
    void reportFirstFrame(const QElapsedTimer &sinceStart, bool quitAfter);
    // Prints "fps <n>" on standard output once a second: the frames the
    // window presented in that second (for measurements).
    void reportFrameRate();

public slots:
    // Shows the main window and gives it the input focus. A minimized window
    // stays minimized.
    void activateMainWindow();

signals:
    void mainWindowActivated();
    void firstFramePresented();

private:
    bool trayAvailable();
    // Chooses the desktop's active-window source and starts the automatic
    // profile switching.
    void startProfileFollower();

    HostOptions m_options;
    Environment m_environment;
    KeyValueStore m_store;
    LanguageService m_language;
    // Before the engine: pages reach the devices while they are destroyed.
    std::unique_ptr<DeviceServices> m_devices;
    HideOnClose m_hideOnClose;
    BatteryWatch m_batteryWatch;
    std::unique_ptr<Tray> m_tray;
    std::unique_ptr<TrayBattery> m_trayBattery;
    std::unique_ptr<ActiveWindowSource> m_windowSource;
    std::unique_ptr<ProfileFollower> m_follower;
    std::unique_ptr<TrayProfiles> m_trayProfiles;
    QQmlApplicationEngine m_engine;
    bool m_firstFramePresented = false;
};

} // namespace pelmar
