#pragma once

#include "focus/ActiveWindowSource.h"

#include <QCoro/QCoroTask>

#include <QDBusConnection>
#include <QHash>
#include <QSet>
#include <QString>

namespace pelmar {

// The window in front on KDE Plasma under Wayland, where only the compositor
// knows it. A small KWin script, loaded through KWin's scripting interface on
// the session bus, calls back into this object over the bus each time a
// window is activated, and when the class of the window in front changes,
// with the window's process ID and class.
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
    // The one-shot script that lists the open windows.
    static inline const QString listPluginName = QStringLiteral("pelmar-open-windows");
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

    // The windows KWin lists (its normal, task-bar windows), from a script
    // loaded for the question; empty when KWin did not answer in time.
    QCoro::Task<QList<ActiveWindow>> openWindows() override;

    // The script for a reply to `service` at reportPath.
    static QString script(const QString &service);
    // The script that answers the question `request` to `service`.
    static QString listScript(const QString &service, const QString &request);

public slots:
    // Called by the script. The process ID comes as text, since a script's
    // numbers reach the bus as whichever number type the engine picks. "0" and
    // an empty class: no window.
    Q_SCRIPTABLE void windowActivated(const QString &pid, const QString &windowClass);
    // Called by the list script: the answer to `request`, a JSON array of
    // {"pid": "N", "resourceClass": "..."}.
    Q_SCRIPTABLE void openWindowsListed(const QString &request, const QString &windows);

signals:
    void loadFinished(bool ok);
    // An answer of the list script arrived (kept in m_listed until taken).
    void listArrived();
    // The question in flight is answered (m_lastList) or given up.
    void listFinished();

private:
    QCoro::Task<> loadScript();
    // Writes `text` to a file of its own and has KWin load it under `plugin`
    // (after unloading a copy left under that name) and run it. False, after
    // logging why, when KWin refused; the file must stay until then.
    QCoro::Task<bool> runScript(QString text, QString plugin);

    QDBusConnection m_bus;
    QString m_procRoot;
    bool m_loaded = false;
    bool m_registered = false;
    quint64 m_listRequests = 0;
    bool m_listing = false;
    QList<ActiveWindow> m_lastList;
    // The questions asked and not yet answered or given up, and the answers.
    QSet<QString> m_waiting;
    QHash<QString, QList<ActiveWindow>> m_listed;
};

} // namespace pelmar
