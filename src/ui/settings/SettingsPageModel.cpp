#include "settings/SettingsPageModel.h"

#include "common/Logging.h"
#include "components/DeviceAccess.h"
#include "components/NotificationService.h"
#include "components/MonitorSubscription.h"
#include "i18n/LanguageService.h"
#include "router/Router.h"
#include "session/CatalogueEntry.h"
#include "session/DeviceSession.h"
#include "session/MouseSessions.h"
#include "settings/StatusIndicators.h"

namespace pelmar {

const QStringList SettingsPageModel::tabKeys = {
    QStringLiteral("mousekey"),
    QStringLiteral("mousedpi"),
    QStringLiteral("mouseconfig"),
    QStringLiteral("mousesetting"),
};

SettingsPageModel::SettingsPageModel(QObject *parent)
    : QObject(parent)
{
    const DeviceAccess::Services &services = DeviceAccess::services();
    if (services.isComplete()) {
        m_session = new DeviceSession(*services.registry, *services.link, *services.store, *services.i18n, this);
        connect(m_session, &DeviceSession::deviceNameChanged, this, &SettingsPageModel::displayNameChanged);
        if (services.mouseSessions)
            services.mouseSessions->addPageSession(m_session);
        // A change the stores could not save would otherwise be lost without
        // a word (the screens already show it as made).
        LanguageService *i18n = services.i18n;
        const auto tellNotSaved = [i18n] {
            if (NotificationService *toasts = NotificationService::instance())
                toasts->show(NotificationService::notStoredToast(*i18n));
        };
        connect(m_session->profile(), &ProfileStore::saveFailed, this, tellNotSaved);
        connect(m_session->macro(), &MacroStore::saveFailed, this, tellNotSaved);
    } else {
        qCWarning(lcUi) << "settings page without device services: it stays blank";
    }
}

SettingsPageModel::~SettingsPageModel() = default;

void SettingsPageModel::setRouter(Router *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

QString SettingsPageModel::displayName() const
{
    return m_session ? findCatalogueEntry(m_session->deviceName()).displayName : QString();
}

void SettingsPageModel::start()
{
    if (m_started)
        return;
    m_started = true;

    if (LanguageService *i18n = DeviceAccess::services().i18n)
        i18n->apply();

    // 1. The device name from the address; "" when it has none.
    m_productName = m_router ? m_router->productName() : QString();
    m_addressRead = true;
    emit addressReadChanged();

    // 2. The session exists from construction on; it starts disconnected.
    if (!m_session)
        return;

    // 3. Arrivals and removals, for as long as the page lives.
    QPointer<SettingsPageModel> self(this);
    m_monitor = std::make_unique<MonitorSubscription>(
        [self](const HidDevicePtr &) {
            if (self)
                self->onDeviceArrived();
        },
        [self](const HidDevicePtr &) {
            if (self)
                self->onDeviceRemoved();
        });

    // 4./5. One start-up connection: by the name from the address, or else by
    // the parent window's name (the first matching device when it is empty).
    const QString name = m_productName.isEmpty() ? parentDeviceName() : m_productName;
    if (!m_session->deviceStatus() && !m_startupConnecting)
        startupConnection(name);
}

QCoro::Task<> SettingsPageModel::startupConnection(QString productName)
{
    QPointer<SettingsPageModel> self(this);
    setStartupConnecting(true);
    QList<HidDeviceFilter> filters{DeviceSession::configInterfaceFilter};
    co_await m_session->connectMouse(std::move(filters), productName);
    if (!self)
        co_return;
    setStartupConnecting(false);
}

void SettingsPageModel::onDeviceRemoved()
{
    // Whichever device went, the page leaves.
    m_session->disconnectMouse();
    back();
}

void SettingsPageModel::onDeviceArrived()
{
    // Not guarded by the start-up mark: every arrival connects again.
    m_session->connectMouse({DeviceSession::configInterfaceFilter}, parentDeviceName());
}

void SettingsPageModel::back()
{
    if (m_leaving || !m_router)
        return;
    m_leaving = true;
    m_router->back();
}

void SettingsPageModel::selectTab(const QString &key)
{
    if (m_session && tabKeys.contains(key))
        m_session->setCurrentTab(key);
}

QVariantMap SettingsPageModel::getBatteryAndWired() const
{
    int battery = 100;
    int wired = 1;
    int charge = 0;
    int online = 0;
    if (m_session && m_session->deviceStatus() && m_session->hasConnectedMouse()) {
        battery = m_session->battery() == 0 ? 100 : m_session->battery();
        wired = m_session->connectMode() == StatusIndicators::wiredMode ? 1 : 0;
        charge = m_session->chargeFlag() != 0 ? 1 : 0;
        online = m_session->mouseStatus();
    }
    return {
        {QStringLiteral("battery"), battery},
        {QStringLiteral("wired"), wired},
        {QStringLiteral("charge"), charge},
        {QStringLiteral("online"), online},
    };
}

void SettingsPageModel::setStartupConnecting(bool connecting)
{
    if (m_startupConnecting == connecting)
        return;
    m_startupConnecting = connecting;
    emit startupConnectingChanged();
}

} // namespace pelmar
