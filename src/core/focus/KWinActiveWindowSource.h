#pragma once

#include "focus/ActiveWindowSource.h"

#include <QCoro/QCoroTask>

#include <QDBusConnection>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace pelmar {

// The window in front on KDE Plasma under Wayland, where only the compositor
// knows it. A small KWin script, loaded through KWin's scripting interface on
// the session bus, calls back into this object over the bus each time a
// window is activated, with the window's process ID and class.
class KWinActiveWindowSource : public ActiveWindowSource
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.pelmar.Pelmar.ActiveWindow")

public:
    static inline const QString kwinService = QStringLiteral("org.kde.KWin");
    static inline const QString scriptingPath = QStringLiteral("/Scripting");
    static inline const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
    static inline const QString scriptInterface = QStringLiteral("org.kde.kwin.Script");
    // The name the script is loaded under, so that a copy left by a run that
    // ended without unloading it is replaced.
    static inline const QString pluginName = QStringLiteral("pelmar-active-window");
    // Where the script's calls arrive.
    static inline const QString reportPath = QStringLiteral("/io/pelmar/Pelmar/ActiveWindow");

    explicit KWinActiveWindowSource(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    QString procRoot = QStringLiteral("/proc"), QObject *parent = nullptr);
    ~KWinActiveWindowSource() override;

    // Whether KWin's scripting service is on `bus`.
    static bool isAvailable(const QDBusConnection &bus);

    QString name() const override { return QStringLiteral("KWin script over D-Bus"); }
    bool tellsActiveWindow() const override { return true; }
    // Registers the report object and loads the script; the loading finishes
    // on the event loop (finished() tells how it went).
    bool start() override;

    // The script for a reply to `service` at reportPath.
    static QString script(const QString &service);

public slots:
    // Called by the script. The process ID comes as text, since a script's
    // numbers reach the bus as whichever number type the engine picks. "0" and
    // an empty class: no window.
    Q_SCRIPTABLE void windowActivated(const QString &pid, const QString &windowClass);

signals:
    void loadFinished(bool ok);

private:
    QCoro::Task<> loadScript();

    QDBusConnection m_bus;
    QString m_procRoot;
    std::unique_ptr<QTemporaryFile> m_scriptFile;
    bool m_loaded = false;
};

} // namespace pelmar
