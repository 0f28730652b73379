#include "home/HomeScreenModel.h"

#include "common/Logging.h"
#include "components/DeviceAccess.h"
#include "components/MonitorSubscription.h"
#include "components/NotificationService.h"
#include "device/hid/HidRegistry.h"
#include "device/hid/HidUsage.h"
#include "i18n/LanguageService.h"
#include "home/DeviceChooserModel.h"
#include "router/Router.h"

namespace pelmar {

QList<HidDeviceFilter> HomeScreenModel::deviceFilters()
{
    return {HidDeviceFilter{MouseConfigCollection.usagePage, MouseConfigCollection.usage}};
}

HomeScreenModel::HomeScreenModel(QObject *parent)
    : QObject(parent)
    , m_chooser(std::make_shared<DeviceChooserModel>())
{
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(refreshDebounceMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &HomeScreenModel::incrementRefreshCounter);
}

HomeScreenModel::~HomeScreenModel()
{
    // An open chooser answers "cancelled" so the registry's request ends.
    m_closing = true;
    m_chooser->cancel();
    // The chooser stays installed: the next home screen may already have put
    // its own in place (pages go after their successor starts), and a left
    // over one refuses every request that no button click allowed.
}

void HomeScreenModel::setRegistry(HidRegistry *registry)
{
    m_registry = registry;
}

HidRegistry *HomeScreenModel::registry() const
{
    return m_registry ? m_registry.get() : DeviceAccess::registry();
}

void HomeScreenModel::setRouter(Router *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void HomeScreenModel::start()
{
    if (m_started)
        return;
    m_started = true;

    // Every screen applies the language when it is shown (which also tells
    // the tray).
    if (LanguageService *i18n = DeviceAccess::services().i18n)
        i18n->apply();

    HidRegistry *hid = registry();
    if (!hid) {
        qCWarning(lcUi) << "home screen without a HID registry: no devices to list";
        return;
    }
    hid->setDeviceChooser(m_chooser);

    // 1. The first listing, at once.
    incrementRefreshCounter();
    // 2. The page's session starts disconnected and never connects here; its
    //    initial state still asks for one more listing.
    scheduleRefresh();
    // 3. Arrivals and removals, from the platform and through the monitor:
    //    each plug reaches the screen twice and gives one listing.
    connect(&hid->backend(), &HidBackend::deviceConnected, this, &HomeScreenModel::scheduleRefresh);
    connect(&hid->backend(), &HidBackend::deviceDisconnected, this, &HomeScreenModel::scheduleRefresh);
    QPointer<HomeScreenModel> self(this);
    const auto refreshLater = [self](const HidDevicePtr &) {
        if (self)
            self->scheduleRefresh();
    };
    m_monitor = std::make_unique<MonitorSubscription>(refreshLater, refreshLater);
}

void HomeScreenModel::scheduleRefresh()
{
    m_refreshTimer.start();
}

void HomeScreenModel::incrementRefreshCounter()
{
    ++m_refreshCounter;
    emit refreshCounterChanged();
    refreshDeviceList();
}

QCoro::Task<> HomeScreenModel::refreshDeviceList()
{
    HidRegistry *hid = registry();
    if (!hid)
        co_return;
    QPointer<HomeScreenModel> self(this);
    setBusy(true);
    const QList<HidDeviceInfo> found = co_await hid->devices(false, deviceFilters());
    if (!self || m_closing)
        co_return;

    // The last listing to finish decides what the cards show.
    QVariantList devices;
    for (const HidDeviceInfo &info : found) {
        devices.append(QVariantMap{
            {QStringLiteral("address"), info.address},
            {QStringLiteral("productName"), info.productName.value_or(QString())},
        });
    }
    if (devices != m_devices) {
        m_devices = devices;
        emit devicesChanged();
    }
    setBusy(false);
}

void HomeScreenModel::addDevice()
{
    if (!m_busy)
        onAddDevice();
}

QCoro::Task<> HomeScreenModel::onAddDevice()
{
    HidRegistry *hid = registry();
    if (!hid)
        co_return;
    QPointer<HomeScreenModel> self(this);
    setBusy(true);
    m_chooser->allowOnce();
    // A grant the store refuses leaves the mouse off the list; say why.
    const QMetaObject::Connection notStored = connect(hid, &HidRegistry::grantNotStored, this, [] {
        LanguageService *i18n = DeviceAccess::services().i18n;
        NotificationService *toasts = NotificationService::instance();
        if (i18n && toasts)
            toasts->show(NotificationService::notStoredToast(*i18n));
    });
    const auto granted = co_await hid->requestDevice(deviceFilters());
    QObject::disconnect(notStored);
    if (!self || m_closing)
        co_return;
    m_chooser->endUserAction();
    if (granted && !granted->isEmpty()) {
        incrementRefreshCounter();
    } else if (!granted) {
        qCWarning(lcUi).noquote() << "设备授权失败:" << "No device selected.";
    }
    setBusy(false);
}

void HomeScreenModel::openDevice(const QString &productName)
{
    if (productName.isEmpty() || !m_router)
        return;
    m_router->navigate(Router::detailAddress(productName));
}

void HomeScreenModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace pelmar
