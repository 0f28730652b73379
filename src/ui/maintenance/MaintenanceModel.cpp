/*
 * Runs the factory restore of the connected mouse behind a confirmation dialog and passes on the
 * firmware versions the session holds. Confirming starts a coroutine that counts itself as
 * running, awaits the session's restore and, on success, shows a toast and closes the dialog. The
 * versions are not cached here: the getters read the session on each call, and its change signals
 * are forwarded as one.
 */
#include "maintenance/MaintenanceModel.h"

#include "common/Logging.h"
#include "components/DeviceAccess.h"
#include "components/NotificationService.h"
#include "device/link/ConnectedMouse.h"
#include "i18n/LanguageService.h"

namespace pelmar {

namespace {

// The connection mode the session reports for a mouse on the receiver.
const QString receiverMode = QStringLiteral("2.4G连接");

} // namespace

MaintenanceModel::MaintenanceModel(QObject *parent)
    : QObject(parent)
{
}

void MaintenanceModel::setSession(DeviceSession *session)
{
    if (m_session == session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session) {
        connect(m_session, &DeviceSession::deviceVersionChanged, this, &MaintenanceModel::versionsChanged);
        connect(m_session, &DeviceSession::dongleVersionChanged, this, &MaintenanceModel::versionsChanged);
        // The mode counts as a version change because it decides whether receiverFirmwareVersion()
        // is empty.
        connect(m_session, &DeviceSession::connectModeChanged, this, &MaintenanceModel::versionsChanged);
    }
    emit sessionChanged();
    emit versionsChanged();
}

QString MaintenanceModel::mouseFirmwareVersion() const
{
    return m_session ? m_session->deviceVersion() : QString();
}

QString MaintenanceModel::receiverFirmwareVersion() const
{
    // isOnReceiver() is false without a session, so the pointer is not null when it is used here.
    return isOnReceiver() ? m_session->dongleVersion() : QString();
}

bool MaintenanceModel::isOnReceiver() const
{
    return m_session && m_session->connectMode() == receiverMode;
}

void MaintenanceModel::openDialog()
{
    setDialogOpen(true);
}

void MaintenanceModel::closeDialog()
{
    setDialogOpen(false);
}

void MaintenanceModel::confirmRestore()
{
    // The returned task is dropped; a QCoro coroutine still runs to its end, and restoreFinished
    // carries the result.
    restore();
}

QCoro::Task<> MaintenanceModel::restore()
{
    // The model may be destroyed while the coroutine waits, so no member may be touched after the
    // co_await until `self` is checked.
    QPointer<MaintenanceModel> self(this);
    QPointer<DeviceSession> session = m_session;
    if (!session) {
        emit restoreFinished(false);
        co_return;
    }
    setRestoresRunning(m_restoresRunning + 1);
    const bool restored = co_await session->restoreFactorySettings(session->connectedMouse());
    if (!self)
        co_return;
    setRestoresRunning(m_restoresRunning - 1);
    if (restored) {
        // Without a language service the toast still appears, with empty texts.
        const LanguageService *i18n = language();
        NotificationService::Toast toast;
        toast.title = i18n ? i18n->plain(QStringLiteral("restoreFactorySetting")) : QString();
        toast.description = i18n ? i18n->plain(QStringLiteral("mouseReset")) : QString();
        toast.status = NotificationService::success;
        toast.durationMs = toastDurationMs;
        toast.isClosable = true;
        toast.position = NotificationService::top;
        NotificationService::instance()->show(toast);
        setDialogOpen(false);
    } else {
        qCInfo(lcUi) << "factory restore failed; the dialog stays open";
    }
    emit restoreFinished(restored);
}

void MaintenanceModel::setDialogOpen(bool open)
{
    if (m_dialogOpen == open)
        return;
    m_dialogOpen = open;
    emit dialogOpenChanged();
}

void MaintenanceModel::setRestoresRunning(int count)
{
    if (m_restoresRunning == count)
        return;
    m_restoresRunning = count;
    emit restoresRunningChanged();
}

LanguageService *MaintenanceModel::language() const
{
    return m_i18n ? m_i18n : DeviceAccess::services().i18n;
}

} // namespace pelmar
