#include "focus/KWinActiveWindowSource.h"

#include "common/JsonParse.h"
#include "focus/FocusLogging.h"
#include "focus/ProcessIdentity.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QCoro/QCoroSignal>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryFile>

#include <chrono>

namespace pelmar {

namespace {

// The arguments of a script line as JavaScript literals.
QString jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// KWin 6 calls windows "windows", KWin 5 "clients"; the script speaks both.
// A window may get its class only after it is shown (an X11 client setting
// WM_CLASS late through Xwayland), so the window in front is reported again
// when its class changes. A window that is gone may not be asked anything.
constexpr const char *scriptTemplate = R"JS((function () {
    var watched = null;
    function report(window) {
        callDBus(%1, %2, %3, "windowActivated",
                 window ? String(window.pid || 0) : "0",
                 window ? String(window.resourceClass || "") : "");
    }
    function reportWatched() {
        report(watched);
    }
    function follow(window) {
        try {
            if (watched && watched.windowClassChanged)
                watched.windowClassChanged.disconnect(reportWatched);
        } catch (gone) {
        }
        watched = window || null;
        if (watched && watched.windowClassChanged)
            watched.windowClassChanged.connect(reportWatched);
        report(watched);
    }
    if (workspace.windowActivated !== undefined) {
        workspace.windowActivated.connect(follow);
        follow(workspace.activeWindow);
    } else {
        workspace.clientActivated.connect(follow);
        follow(workspace.activeClient);
    }
})();
)JS";

// The list: KWin 6's windowList(), KWin 5's clientList(). Docks, panels, the
// desktop and windows kept off the task bar are not applications to link.
constexpr const char *listScriptTemplate = R"JS((function () {
    var windows = workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList();
    var list = [];
    for (var i = 0; i < windows.length; ++i) {
        var window = windows[i];
        if (!window || window.normalWindow === false || window.skipTaskbar)
            continue;
        list.push({ pid: String(window.pid || 0), resourceClass: String(window.resourceClass || "") });
    }
    callDBus(%1, %2, %3, "openWindowsListed", %4, JSON.stringify(list));
})();
)JS";

const QString reportInterface = QStringLiteral("io.pelmar.Pelmar.ActiveWindow");

// How long the list may take: a round trip to the compositor and a script run.
constexpr std::chrono::milliseconds listTimeout{3000};
// No desktop has this many windows; a longer answer is not read.
constexpr qsizetype maxListBytes = 512 * 1024;

QDBusMessage scriptingCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(KWinActiveWindowSource::kwinService,
                                                       KWinActiveWindowSource::scriptingPath,
                                                       KWinActiveWindowSource::scriptingInterface, method);
    call.setArguments(arguments);
    return call;
}

} // namespace

KWinActiveWindowSource::KWinActiveWindowSource(QDBusConnection bus, QString procRoot, QObject *parent)
    : ActiveWindowSource(parent)
    , m_bus(std::move(bus))
    , m_procRoot(std::move(procRoot))
{
}

KWinActiveWindowSource::~KWinActiveWindowSource()
{
    if (m_loaded) {
        // Nobody waits for the answer: the script must not outlive us, but
        // quitting must not wait for the compositor either.
        m_bus.asyncCall(scriptingCall(QStringLiteral("unloadScript"), QVariantList{pluginName}));
    }
    m_bus.unregisterObject(reportPath);
}

bool KWinActiveWindowSource::isAvailable(const QDBusConnection &bus)
{
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kwinService).value();
}

QString KWinActiveWindowSource::script(const QString &service)
{
    return QString::fromLatin1(scriptTemplate).arg(jsString(service), jsString(reportPath), jsString(reportInterface));
}

QString KWinActiveWindowSource::listScript(const QString &service, const QString &request)
{
    return QString::fromLatin1(listScriptTemplate)
        .arg(jsString(service), jsString(reportPath), jsString(reportInterface), jsString(request));
}

bool KWinActiveWindowSource::start()
{
    if (!m_bus.isConnected()) {
        qCWarning(lcFocus) << "no session bus; KWin cannot tell which window is in front";
        return false;
    }
    if (!m_bus.registerObject(reportPath, this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcFocus) << "cannot offer" << reportPath << "on the session bus";
        return false;
    }
    m_registered = true;
    loadScript();
    return true;
}

QCoro::Task<> KWinActiveWindowSource::loadScript()
{
    QPointer<KWinActiveWindowSource> self(this);
    const bool ran = co_await runScript(script(m_bus.baseService()), pluginName);
    if (!self)
        co_return;
    m_loaded = ran || m_loaded;
    if (ran)
        qCInfo(lcFocus) << "KWin runs the active-window script";
    emit loadFinished(ran);
}

QCoro::Task<bool> KWinActiveWindowSource::runScript(QString text, QString plugin)
{
    QPointer<KWinActiveWindowSource> self(this);
    // KWin reads the file when the script runs.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/pelmar-kwin-XXXXXX.js"));
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) {
        qCWarning(lcFocus) << "cannot write the KWin script:" << file.errorString();
        co_return false;
    }
    // (Arguments are built before the awaits: GCC 12 cannot keep braced lists
    // in a coroutine frame.)
    QVariantList unloadArguments;
    unloadArguments << plugin;
    QVariantList loadArguments;
    loadArguments << file.fileName() << plugin;
    const QDBusMessage unload = scriptingCall(QStringLiteral("unloadScript"), unloadArguments);
    const QDBusMessage load = scriptingCall(QStringLiteral("loadScript"), loadArguments);

    // 1. A copy a crashed run left behind would report to a bus name that is gone.
    co_await QDBusPendingReply<bool>(m_bus.asyncCall(unload));
    if (!self)
        co_return false;
    // 2. Load.
    const QDBusPendingReply<int> loaded = co_await QDBusPendingReply<int>(m_bus.asyncCall(load));
    if (!self)
        co_return false;
    if (loaded.isError() || loaded.value() < 0) {
        qCWarning(lcFocus).noquote() << "KWin did not load the script" << plugin << ":"
                                     << (loaded.isError() ? loaded.error().message() : QStringLiteral("refused"));
        co_return false;
    }
    // 3. Run it; KWin 5.27 and later name the script's object /Scripting/ScriptN,
    // earlier ones /N.
    const QString id = QString::number(loaded.value());
    QStringList paths;
    paths << scriptingPath + QStringLiteral("/Script") + id << QLatin1Char('/') + id;
    for (const QString &path : paths) {
        const QDBusMessage run = QDBusMessage::createMethodCall(kwinService, path, scriptInterface, QStringLiteral("run"));
        const QDBusPendingReply<> ran = co_await QDBusPendingReply<>(m_bus.asyncCall(run));
        if (!self)
            co_return false;
        if (!ran.isError()) {
            qCDebug(lcFocus).noquote() << "KWin ran the script" << plugin << "at" << path;
            co_return true;
        }
    }
    qCWarning(lcFocus) << "KWin loaded the script" << plugin << "but did not run it";
    co_return false;
}

QCoro::Task<QList<ActiveWindow>> KWinActiveWindowSource::openWindows()
{
    QPointer<KWinActiveWindowSource> self(this);
    if (!m_registered)
        co_return QList<ActiveWindow>{};
    if (m_listing) {
        // One list script at a time (KWin loads a plugin name once): a
        // question asked meanwhile gets the answer of the one in flight.
        const auto finished = co_await qCoro(this, &KWinActiveWindowSource::listFinished, 2 * listTimeout);
        if (!self || !finished)
            co_return QList<ActiveWindow>{};
        // A copy: QCoro moves from what a coroutine returns.
        co_return QList<ActiveWindow>(m_lastList);
    }
    m_listing = true;
    const QString request = QString::number(++m_listRequests);
    m_waiting.insert(request);
    const bool ran = co_await runScript(listScript(m_bus.baseService(), request), listPluginName);
    if (!self)
        co_return QList<ActiveWindow>{};
    // The answer may have come before the run's reply.
    const auto deadline = std::chrono::steady_clock::now() + listTimeout;
    while (ran && !m_listed.contains(request)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const auto arrived = co_await qCoro(this, &KWinActiveWindowSource::listArrived, left);
        if (!self)
            co_return QList<ActiveWindow>{};
        if (!arrived)
            break;
    }
    m_waiting.remove(request);
    if (ran) {
        // The one-shot script has done its work.
        QVariantList unloadArguments;
        unloadArguments << listPluginName;
        m_bus.asyncCall(scriptingCall(QStringLiteral("unloadScript"), unloadArguments));
        if (!m_listed.contains(request))
            qCWarning(lcFocus) << "KWin did not list the open windows in time";
    }
    m_listing = false;
    m_lastList = m_listed.take(request);
    emit listFinished();
    co_return QList<ActiveWindow>(m_lastList);
}

void KWinActiveWindowSource::openWindowsListed(const QString &request, const QString &windows)
{
    // Only the answer to a question still asked is kept.
    if (!m_waiting.contains(request))
        return;
    QString error;
    const auto parsed = json::parseBounded(windows.toUtf8(), &error, {4, maxListBytes});
    if (!parsed || !parsed->is_array()) {
        qCWarning(lcFocus).noquote() << "the list of open windows from KWin is not readable:" << error;
        return;
    }
    QList<ActiveWindow> applications;
    for (const auto &item : *parsed) {
        if (!item.is_object())
            continue;
        ActiveWindow window;
        const auto pid = item.find("pid");
        const auto resourceClass = item.find("resourceClass");
        if (pid != item.end() && pid->is_string())
            window.pid = qMax<qint64>(QString::fromStdString(pid->get<std::string>()).toLongLong(), 0);
        if (resourceClass != item.end() && resourceClass->is_string())
            window.windowClass = QString::fromStdString(resourceClass->get<std::string>());
        window.executable = executableName(window.pid, m_procRoot);
        addApplication(applications, window);
    }
    m_listed.insert(request, applications);
    emit listArrived();
}

void KWinActiveWindowSource::windowActivated(const QString &pid, const QString &windowClass)
{
    ActiveWindow window;
    window.pid = qMax<qint64>(pid.toLongLong(), 0);
    window.executable = executableName(window.pid, m_procRoot);
    window.windowClass = windowClass;
    report(window);
}

} // namespace pelmar
