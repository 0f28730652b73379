#include "session/DeviceSession.h"

#include "common/Logging.h"
#include "device/hid/HidRegistry.h"
#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/DeviceReport.h"
#include "device/link/MouseProtocol.h"
#include "i18n/LanguageService.h"
#include "keys/ActionName.h"
#include "session/JsonVariant.h"

#include <QPointer>

#include <algorithm>

namespace pelmar {

namespace {

// Firmware from this version on plays macro type 4.
const QString macroType4Firmware = QStringLiteral("2.0.0");
// A settings block whose first DPI value lies outside (0, 65000) is not a
// block the mouse really holds.
constexpr int implausibleDpi = 65000;

// A part of a version as a number; an empty part counts as 0, text that is no
// number as nothing (it compares neither smaller nor greater).
std::optional<qlonglong> versionPart(const QString &part)
{
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

} // namespace

const HidDeviceFilter DeviceSession::configInterfaceFilter{0xFF01, 0x10};

DeviceSession::DeviceSession(HidRegistry &registry, DeviceLinkContext &link, KeyValueStore &storage,
                             LanguageService &i18n, QObject *parent)
    : DeviceSession(registry, link, storage, [&i18n](const QString &key) { return i18n.t(key); }, parent)
{
}

DeviceSession::DeviceSession(HidRegistry &registry, DeviceLinkContext &link, KeyValueStore &storage,
                             Translate translate, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_link(link)
    , m_translate(std::move(translate))
    , m_profile(new ProfileStore(storage, this))
    , m_macro(new MacroStore(storage, this))
{
    // The profile the store marks active is the one the mouse holds, and
    // whoever activated it (this page, the tray, another program), the page
    // shows it.
    connect(m_profile, &ProfileStore::profilesChanged, this, [this] {
        if (const std::optional<int> active = m_profile->activeIndex())
            setProfileIndex(*active);
    });
}

DeviceSession::~DeviceSession() = default;

QVariantMap DeviceSession::mouseConfigInfoMap() const
{
    return m_mouseConfigInfo ? jsonToVariant(m_mouseConfigInfo->toJson()).toMap() : QVariantMap{};
}

QVariantList DeviceSession::mouseKeysList() const
{
    return jsonToVariant(buttonTableToJson(m_mouseKeys)).toList();
}

QVariantList DeviceSession::mouseLayoutList() const
{
    QVariantList list;
    for (const KeyLayout &layout : m_mouseLayout)
        list.append(layout.toVariantMap());
    return list;
}

QVariantList DeviceSession::mouseDPIGroupsList() const
{
    QVariantList list;
    for (const DpiLevel &level : m_mouseDPIGroups)
        list.append(level.toVariantMap());
    return list;
}

QVariantMap DeviceSession::mouseDPIInfoMap() const
{
    return m_mouseDPIInfo.toVariantMap();
}

void DeviceSession::setCurrentTab(const QString &tab)
{
    assign(m_currentTab, tab, &DeviceSession::currentTabChanged);
}

void DeviceSession::setSelKeyIndex(int index)
{
    assign(m_selKeyIndex, index, &DeviceSession::selKeyIndexChanged);
}

void DeviceSession::setMouseKeys(const ButtonTable &keys)
{
    assign(m_mouseKeys, keys, &DeviceSession::mouseKeysChanged);
}

void DeviceSession::setMouseConfigInfo(const MouseConfig &config)
{
    assign(m_mouseConfigInfo, std::optional<MouseConfig>(config), &DeviceSession::mouseConfigInfoChanged);
}

void DeviceSession::setDpiSyncData(bool sync)
{
    assign(m_dpiSyncData, sync, &DeviceSession::dpiSyncDataChanged);
}

void DeviceSession::setProfileIndex(int index)
{
    assign(m_profileIndex, index, &DeviceSession::profileIndexChanged);
}

void DeviceSession::setDeviceStatus(bool status)
{
    assign(m_deviceStatus, status, &DeviceSession::deviceStatusChanged);
}

void DeviceSession::setConnectedMouse(std::shared_ptr<ConnectedMouse> mouse)
{
    if (mouse && mouse != m_connectedMouse)
        followOtherPrograms(*mouse);
    assign(m_connectedMouse, mouse, &DeviceSession::connectedMouseChanged);
}

void DeviceSession::followOtherPrograms(ConnectedMouse &mouse)
{
    // A write kept what another program had changed on the mouse meanwhile:
    // the screens, and the profile the mouse holds, take what it now holds.
    // The other program may have activated another profile too, so what the
    // mouse holds now belongs to the profile the store marks active, not to
    // the one this page started with.
    const QPointer<ConnectedMouse> source(&mouse);
    connect(&mouse, &ConnectedMouse::settingsMerged, this, [this, source](const MouseConfig &written) {
        if (source != m_connectedMouse.get())
            return;
        followStoredActiveProfile();
        // The DPI tab takes the levels from the block only when told to.
        setDpiSyncData(true);
        setMouseConfigInfo(written);
        m_profile->updateActiveMouseConfig(written);
    });
    connect(&mouse, &ConnectedMouse::buttonsMerged, this, [this, source](const ButtonTable &written) {
        if (source != m_connectedMouse.get())
            return;
        followStoredActiveProfile();
        const std::optional<ModelDefaults> defaults = loadDefaultConfig(source->productName().value_or(QString()));
        const ButtonTable keys = defaults ? nameButtons(defaults->keys, written, m_macro->macroList()) : written;
        setMouseKeys(keys);
        m_profile->updateActiveMouseKeys(keys);
    });
    // Another program wrote to the mouse and it was read again: the screens
    // show it, so that the next change starts from it. Nothing is stored:
    // the other program stores its own change, and while it activates a
    // profile the mouse may hold only part of it.
    mouse.followChangesElsewhere();
    connect(&mouse, &ConnectedMouse::settingsChangedElsewhere, this, [this, source](const MouseConfig &current) {
        if (source == m_connectedMouse.get())
            showChangeElsewhere(current, std::nullopt);
    });
    connect(&mouse, &ConnectedMouse::buttonsChangedElsewhere, this, [this, source](const ButtonTable &current) {
        if (source == m_connectedMouse.get())
            showChangeElsewhere(std::nullopt, current);
    });
}

void DeviceSession::showChangeElsewhere(const std::optional<MouseConfig> &settings,
                                        const std::optional<ButtonTable> &buttons)
{
    // It may have activated another profile: the next change goes there.
    followStoredActiveProfile();
    if (settings) {
        setDpiSyncData(true);
        setMouseConfigInfo(*settings);
        showMouseState(*settings);
    }
    if (buttons) {
        const std::optional<ModelDefaults> defaults =
            loadDefaultConfig(m_connectedMouse->productName().value_or(QString()));
        setMouseKeys(defaults ? nameButtons(defaults->keys, *buttons, m_macro->macroList()) : *buttons);
    }
}

void DeviceSession::followStoredActiveProfile()
{
    if (m_profile->reload())
        setProfileIndex(m_profile->followActiveProfile());
}

void DeviceSession::setBatteryState(int battery, int chargeFlag)
{
    assign(m_battery, battery, &DeviceSession::batteryChanged);
    assign(m_chargeFlag, chargeFlag, &DeviceSession::chargeFlagChanged);
}

// --- Connect -----------------------------------------------------------------

std::shared_ptr<ConnectedMouse> DeviceSession::pickMouse(const QList<HidDeviceInfo> &devices, const QString &productName)
{
    std::optional<HidDeviceInfo> picked;
    if (devices.size() == 1) {
        picked = devices.constFirst();
    } else if (devices.size() > 1) {
        QList<HidDeviceInfo> byVendor = devices;
        std::stable_sort(byVendor.begin(), byVendor.end(),
                         [](const HidDeviceInfo &a, const HidDeviceInfo &b) { return a.vendorId < b.vendorId; });
        if (productName.isEmpty()) {
            picked = byVendor.constFirst();
        } else {
            const auto named = std::find_if(byVendor.cbegin(), byVendor.cend(),
                                            [&](const HidDeviceInfo &d) { return d.productName == productName; });
            if (named != byVendor.cend())
                picked = *named;
        }
    }
    if (!picked)
        return nullptr;
    std::shared_ptr<CommandChannel> channel = CommandChannel::create(m_link, picked->address);
    if (!channel)
        return nullptr;
    return std::make_shared<ConnectedMouse>(std::move(channel));
}

std::optional<ModelDefaults> DeviceSession::loadModel(const ConnectedMouse &mouse)
{
    std::optional<ModelDefaults> defaults = loadDefaultConfig(mouse.productName().value_or(QString()));
    if (!defaults)
        return std::nullopt;
    assign(m_mouseLayout, defaults->keysLayout, &DeviceSession::mouseLayoutChanged);
    assign(m_mouseKeys, defaults->keys, &DeviceSession::mouseKeysChanged);
    assign(m_mouseDPIInfo, defaults->dpiConfig, &DeviceSession::mouseDPIInfoChanged);
    assign(m_mouseDPIGroups, defaults->dpi, &DeviceSession::mouseDPIGroupsChanged);
    return defaults;
}

QCoro::Task<bool> DeviceSession::connectMouse(QList<HidDeviceFilter> filters, QString productName)
{
    QPointer<DeviceSession> self(this);

    // 1. Pick the device.
    QList<HidDeviceInfo> devices;
    if (m_deviceSource) {
        devices = m_deviceSource(filters);
    } else {
        devices = co_await m_registry.devices(false, filters);
        if (!self)
            co_return false;
    }
    std::shared_ptr<ConnectedMouse> mouse = pickMouse(devices, productName);
    if (!mouse) {
        qCInfo(lcSession).noquote() << "connectedMouse undefined, not find device!";
        co_return false;
    }

    const FlowMark flow = mouse->api().markFlow();

    // 2. Connected from here on, before the initialisation has finished.
    setDeviceStatus(true);
    setConnectedMouse(mouse);

    // 3. Model load.
    if (!loadModel(*mouse))
        co_return false;

    // 4. Device initialisation.
    if (!co_await initialiseDevice(mouse) || !self || !self->isCurrent(mouse))
        co_return false;

    // 5.
    setDpiSyncData(true);

    // 6. Follow the mouse's own reports.
    registerReportListeners(*mouse);
    co_return true;
}

QCoro::Task<bool> DeviceSession::initialiseDevice(std::shared_ptr<ConnectedMouse> mouse)
{
    QPointer<DeviceSession> self(this);
    const auto superseded = [&] { return !self || !self->isCurrent(mouse); };

    // 1. and 2. The stored profiles and macros of this device name. What
    // is read from the mouse below goes into the profile it holds, the
    // active one, and so does every later change.
    const QString name = mouse->productName().value_or(QString());
    assign(m_deviceId, name, &DeviceSession::deviceIdChanged);
    m_profile->initProfiles(name);
    setProfileIndex(m_profile->followActiveProfile());
    // An activation that was cut off left the mouse with part of the active
    // profile: it is sent again below, and nothing read is stored into it.
    const bool resend = m_profile->activeProfileUnsent();
    const MacroList macros = m_macro->initMacro(name);

    // 3.
    assign(m_deviceName, name, &DeviceSession::deviceNameChanged);
    assign(m_connectMode, mouse->getConnectMode(), &DeviceSession::connectModeChanged);

    // 4. Firmware version.
    const QString version = co_await mouse->getVersionInfo();
    if (superseded())
        co_return false;
    assign(m_deviceVersion, version, &DeviceSession::deviceVersionChanged);
    assign(m_dongleVersion, version, &DeviceSession::dongleVersionChanged);

    // 5. Battery; a missing state or a level of 0 leaves the display as it is.
    const std::optional<BatteryInfo> batteryState = co_await mouse->getBatteryInfo();
    if (superseded())
        co_return false;
    if (batteryState && batteryState->battery_value > 0)
        setBatteryState(batteryState->battery_value, batteryState->charge_flag);

    // 6.
    assign(m_hasMacroType4, compareVersions(version, macroType4Firmware) != -1, &DeviceSession::hasMacroType4Changed);

    // 7. and 8. The button table, named, on top of the factory list.
    const std::optional<ModelDefaults> defaults = loadDefaultConfig(mouse->productName().value_or(QString()));
    if (!defaults)
        co_return false;
    const std::optional<ButtonTable> table = co_await mouse->getMouseKeys();
    if (superseded())
        co_return false;
    if (table && !resend) {
        const ButtonTable keys = nameButtons(defaults->keys, *table, macros);
        setMouseKeys(keys);
        m_profile->updateActiveMouseKeys(keys);
    }

    // 9. The settings block, when it is one the mouse really holds.
    const std::optional<MouseConfig> config = co_await mouse->getMouseConfigInfo();
    if (superseded())
        co_return false;
    const int firstDpi = config ? config->dpi1_value.value_or(0) : 0;
    if (firstDpi > 0 && firstDpi < implausibleDpi && !resend) {
        setDpiSyncData(true);
        showMouseState(*config);
        setMouseConfigInfo(*config);
        m_profile->updateActiveMouseConfig(*config);
    }

    // 10. The rest of a cut-off activation.
    if (resend) {
        qCInfo(lcSession).noquote() << "sending profile" << m_profileIndex << "again: its activation was cut off";
        const ProfileSent sent = co_await sendActiveProfile();
        if (superseded())
            co_return false;
        if (sent != ProfileSent::Refused)
            showMouseState(*m_mouseConfigInfo);
    }
    co_return true;
}

void DeviceSession::showMouseState(const MouseConfig &config)
{
    assign(m_mouseDpi, config.dpi_index.value_or(0), &DeviceSession::mouseDpiChanged);
    assign(m_mouseReportRate, config.report_rate.value_or(0), &DeviceSession::mouseReportRateChanged);
    assign(m_mouseLight, config.light_mode.value_or(0), &DeviceSession::mouseLightChanged);
}

ButtonTable DeviceSession::nameButtons(const ButtonTable &factory, const ButtonTable &read, const MacroList &macros) const
{
    ButtonTable keys;
    for (qsizetype i = 0; i < factory.size(); ++i) {
        ButtonAction key = factory.at(i);
        // The mouse's table may be shorter than the factory list (it never is
        // on the wire, but a factory list may grow); keep the factory record.
        if (i >= read.size() || read.at(i).isEmptySlot()) {
            keys.append(key);
            continue;
        }
        const ButtonAction &entry = read.at(i);
        key.type = entry.type;
        key.code1 = entry.code1;
        key.code2 = entry.code2;
        key.code3 = entry.code3;
        key.keyName = getActionName(entry.type, entry.code1, entry.code2, entry.code3, m_translate);
        if (entry.type == ActionType::Macro && !macros.isEmpty() && entry.code1 < macros.size())
            key.keyName = macros.at(entry.code1).name;
        keys.append(key);
    }
    return keys;
}

void DeviceSession::registerReportListeners(ConnectedMouse &mouse)
{
    QPointer<DeviceSession> self(this);
    const auto listen = [&](QLatin1String name, auto handler) {
        mouse.onListeners.append(DeviceListener{name, [self, handler](const DeviceReport &report) {
                                                    if (self)
                                                        handler(*self, report);
                                                }});
    };
    listen(listener::statu, [](DeviceSession &s, const DeviceReport &report) {
        const auto &status = std::get<StatusReport>(report);
        s.assign(s.m_mouseDpi, status.dpi, &DeviceSession::mouseDpiChanged);
        s.assign(s.m_mouseReportRate, status.reportRate, &DeviceSession::mouseReportRateChanged);
        s.takeMouseChange([&status](MouseConfig &config) {
            if (status.dpi >= 0 && status.dpi < MouseConfig::dpiLevels)
                config.dpi_index = status.dpi;
            if (status.reportRate >= 0)
                config.report_rate = status.reportRate;
        });
    });
    listen(listener::mouseLight, [](DeviceSession &s, const DeviceReport &report) {
        const int light = std::get<LightReport>(report).light;
        s.assign(s.m_mouseLight, light, &DeviceSession::mouseLightChanged);
        s.takeMouseChange([light](MouseConfig &config) { config.light_mode = light; });
    });
    listen(listener::battery, [](DeviceSession &s, const DeviceReport &report) {
        const auto &battery = std::get<BatteryReport>(report);
        s.setBatteryState(battery.battery, battery.charge_flag);
    });
    listen(listener::mouseStatus, [](DeviceSession &s, const DeviceReport &report) {
        const auto &status = std::get<MouseStatusReport>(report);
        qCInfo(lcSession) << "mouse_status" << report;
        s.assign(s.m_mouseStatus, status.mouse_status, &DeviceSession::mouseStatusChanged);
    });
    listen(listener::match, [](DeviceSession &, const DeviceReport &) {});
}

void DeviceSession::takeMouseChange(const std::function<void(MouseConfig &)> &change)
{
    if (!m_mouseConfigInfo)
        return;
    MouseConfig config = *m_mouseConfigInfo;
    change(config);
    if (config == *m_mouseConfigInfo)
        return;
    setMouseConfigInfo(config);
    m_profile->updateActiveMouseConfig(config);
}

QObject *DeviceSession::connectedMouseObject() const
{
    return m_connectedMouse.get();
}

void DeviceSession::disconnectMouse()
{
    setDeviceStatus(false);
    setConnectedMouse(nullptr);
}

// --- Resets and profiles -----------------------------------------------------

QCoro::Task<bool> DeviceSession::resetSingleKey(std::shared_ptr<ConnectedMouse> mouse, int index)
{
    // 1.
    const std::optional<ModelDefaults> defaults = mouse ? loadDefaultConfig(mouse->productName().value_or(QString())) : std::nullopt;
    if (!defaults || index < 0 || index >= m_mouseKeys.size() || index >= defaults->keys.size())
        co_return false;

    // 2. The factory action on the current record of that position.
    ButtonAction reset = m_mouseKeys.at(index);
    const ButtonAction &factory = defaults->keys.at(index);
    reset.keyName = factory.keyName;
    reset.type = factory.type;
    reset.code1 = factory.code1;
    reset.code2 = factory.code2;
    reset.code3 = factory.code3;
    ButtonTable keys = m_mouseKeys;
    std::replace_if(keys.begin(), keys.end(), [&](const ButtonAction &k) { return k.index == index; }, reset);

    // 3.
    setMouseKeys(keys);
    m_profile->updateActiveMouseKeys(keys);
    const FlowMark flow = mouse->api().markFlow();
    co_await mouse->setMouseKeys(keys);
    co_return true;
}

QCoro::Task<bool> DeviceSession::resetAllMouseKeys(std::shared_ptr<ConnectedMouse> mouse)
{
    // 1.
    const std::optional<ModelDefaults> defaults = mouse ? loadDefaultConfig(mouse->productName().value_or(QString())) : std::nullopt;
    if (!defaults)
        co_return false;
    qCInfo(lcSession).noquote() << "resetAllMouseKeys"
                                << QString::fromStdString(buttonTableToJson(defaults->keys).dump());
    // 2.
    setMouseKeys(defaults->keys);
    m_profile->updateActiveMouseKeys(defaults->keys);
    // 3.
    const FlowMark flow = mouse->api().markFlow();
    co_await mouse->resetAllMouseKeys();
    co_return true;
}

QCoro::Task<bool> DeviceSession::restoreFactorySettings(std::shared_ptr<ConnectedMouse> mouse)
{
    QPointer<DeviceSession> self(this);

    // 1.
    const std::optional<ModelDefaults> defaults = mouse ? loadModel(*mouse) : std::nullopt;
    if (!defaults)
        co_return false;

    // 2. As many levels as the factory block uses.
    MouseConfig config = defaults->config;
    config.dpi_flag = config.dpi_count;

    const FlowMark flow = mouse->api().markFlow();

    // 3. Settings first.
    setDpiSyncData(true);
    setMouseConfigInfo(config);
    m_profile->updateActiveMouseConfig(config);
    co_await mouse->setMouseConfigData(config, WriteMode::Replace);
    if (!self)
        co_return false;

    // 4. Then the factory button table.
    setMouseKeys(defaults->keys);
    m_profile->updateActiveMouseKeys(defaults->keys);
    co_await mouse->resetAllMouseKeys();
    co_return true;
}

struct DeviceSession::ProfileWrites
{
    QCoro::Task<bool> buttons;
    QCoro::Task<bool> settings;
};

std::optional<DeviceSession::ProfileWrites> DeviceSession::applyProfile(const Profile &profile, bool *accepted)
{
    const std::optional<MouseConfig> config = profile.defaultConfig();
    const std::optional<ButtonTable> keys = profile.mouseKeys();
    *accepted = config && keys && profile.isSendable();
    if (!*accepted) {
        qCWarning(lcSession).noquote() << "profile" << profile.name()
                                       << "has no usable buttons or settings, or values the mouse cannot take; not loaded";
        return std::nullopt;
    }

    // 1.
    setMouseConfigInfo(*config);
    setMouseKeys(*keys);
    setDpiSyncData(true);

    // 2. Queued in this order on the mouse's command channel.
    if (!m_connectedMouse)
        return std::nullopt;
    return ProfileWrites{m_connectedMouse->setMouseKeys(*keys, WriteMode::Replace),
                         m_connectedMouse->setMouseConfigData(*config, WriteMode::Replace)};
}

bool DeviceSession::loadCustomProfile(const Profile &profile)
{
    // The writes go on by themselves; nobody waits for them.
    bool accepted = false;
    applyProfile(profile, &accepted);
    return accepted;
}

QCoro::Task<DeviceSession::ProfileSent> DeviceSession::loadCustomProfileAndWait(Profile profile)
{
    bool accepted = false;
    std::optional<ProfileWrites> writes = applyProfile(profile, &accepted);
    if (!accepted)
        co_return ProfileSent::Refused;
    if (!writes)
        co_return ProfileSent::Unanswered;
    const FlowMark flow = m_connectedMouse->api().markFlow();
    const bool buttonsTaken = co_await writes->buttons;
    const bool settingsTaken = co_await writes->settings;
    co_return buttonsTaken && settingsTaken ? ProfileSent::Taken : ProfileSent::Unanswered;
}

QCoro::Task<DeviceSession::ProfileSent> DeviceSession::sendActiveProfile()
{
    if (m_profileIndex < 0 || m_profileIndex >= m_profile->count())
        co_return ProfileSent::Refused;
    QPointer<DeviceSession> self(this);
    m_profile->setActiveProfileUnsent(true);
    const ProfileSent sent = co_await loadCustomProfileAndWait(m_profile->profiles().at(m_profileIndex));
    // A session gone meanwhile leaves the mark: the next connect sends again.
    if (self && sent != ProfileSent::Unanswered)
        m_profile->setActiveProfileUnsent(false);
    co_return sent;
}

int DeviceSession::compareVersions(const QString &a, const QString &b)
{
    const QStringList first = a.split(QLatin1Char('.'));
    const QStringList second = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (i >= second.size())
            continue;
        const std::optional<qlonglong> x = versionPart(first.at(i));
        const std::optional<qlonglong> y = versionPart(second.at(i));
        if (!x || !y)
            continue;
        if (*x < *y)
            return -1;
        if (*x > *y)
            return 1;
    }
    return 0;
}

} // namespace pelmar
