#include "focus/KWinActiveWindowSource.h"

#include "focus/FocusLogging.h"
#include "focus/ProcessIdentity.h"

#include <QCoro/QCoroDBusPendingReply>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace pelmar {

namespace {

// The arguments of a script line as JavaScript literals.
QString jsString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// KWin 6 calls windows "windows", KWin 5 "clients"; the script speaks both.
constexpr const char *scriptTemplate = R"JS((function () {
    function report(window) {
        callDBus(%1, %2, %3, "windowActivated",
                 window ? String(window.pid || 0) : "0",
                 window ? String(window.resourceClass || "") : "");
    }
    if (workspace.windowActivated !== undefined) {
        workspace.windowActivated.connect(report);
        report(workspace.activeWindow);
    } else {
        workspace.clientActivated.connect(report);
        report(workspace.activeClient);
    }
})();
)JS";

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
    return QString::fromLatin1(scriptTemplate)
        .arg(jsString(service), jsString(reportPath), jsString(QStringLiteral("io.pelmar.Pelmar.ActiveWindow")));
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
    m_scriptFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pelmar-kwin-XXXXXX.js"));
    if (!m_scriptFile->open() || m_scriptFile->write(script(m_bus.baseService()).toUtf8()) < 0 || !m_scriptFile->flush()) {
        qCWarning(lcFocus) << "cannot write the KWin script:" << m_scriptFile->errorString();
        return false;
    }
    loadScript();
    return true;
}

QCoro::Task<> KWinActiveWindowSource::loadScript()
{
    // (Arguments are built before the awaits: GCC 12 cannot keep braced lists
    // in a coroutine frame.)
    QPointer<KWinActiveWindowSource> self(this);
    QVariantList unloadArguments;
    unloadArguments << pluginName;
    QVariantList loadArguments;
    loadArguments << m_scriptFile->fileName() << pluginName;
    const QDBusMessage unload = scriptingCall(QStringLiteral("unloadScript"), unloadArguments);
    const QDBusMessage load = scriptingCall(QStringLiteral("loadScript"), loadArguments);

    // 1. A copy a crashed run left behind would report to a bus name that is gone.
    co_await QDBusPendingReply<bool>(m_bus.asyncCall(unload));
    if (!self)
        co_return;
    // 2. Load.
    const QDBusPendingReply<int> loaded = co_await QDBusPendingReply<int>(m_bus.asyncCall(load));
    if (!self)
        co_return;
    if (loaded.isError() || loaded.value() < 0) {
        qCWarning(lcFocus).noquote() << "KWin did not load the script:"
                                     << (loaded.isError() ? loaded.error().message() : QStringLiteral("refused"));
        emit loadFinished(false);
        co_return;
    }
    m_loaded = true;
    // 3. Run it; KWin 5.27 and later name the script's object /Scripting/ScriptN,
    // earlier ones /N.
    const QString id = QString::number(loaded.value());
    QStringList paths;
    paths << scriptingPath + QStringLiteral("/Script") + id << QLatin1Char('/') + id;
    for (const QString &path : paths) {
        const QDBusMessage run = QDBusMessage::createMethodCall(kwinService, path, scriptInterface, QStringLiteral("run"));
        const QDBusPendingReply<> ran = co_await QDBusPendingReply<>(m_bus.asyncCall(run));
        if (!self)
            co_return;
        if (!ran.isError()) {
            qCInfo(lcFocus).noquote() << "KWin runs the active-window script" << path;
            emit loadFinished(true);
            co_return;
        }
    }
    qCWarning(lcFocus) << "KWin loaded the script but did not run it";
    emit loadFinished(false);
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
