#include "session/MouseSessions.h"

#include "common/Logging.h"
#include "device/hid/HidRegistry.h"
#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"
#include "session/DeviceSession.h"
#include "session/ProfileActivation.h"
#include "session/ProfileStore.h"
#include "session/StoredJsonList.h"
#include "storage/KeyValueStore.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace pelmar {

MouseSessions::MouseSessions(HidRegistry &registry, DeviceLinkContext &link, KeyValueStore &storage,
                             LanguageService &i18n, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_link(link)
    , m_storage(storage)
    , m_i18n(i18n)
{
    // Whoever changed a mouse's profiles (a page, the tray, another
    // program), the store's feed says so.
    connect(&storage.changes(), &StoreChangeFeed::changed, this, [this](const QString &key) {
        if (key.startsWith(ProfileStore::storageKeyPrefix))
            emit profilesChanged(key.mid(ProfileStore::storageKeyPrefix.size()));
    });
}

MouseSessions::~MouseSessions() = default;

void MouseSessions::start()
{
    if (m_started)
        return;
    m_started = true;
    // Look once the backend has finished its own bookkeeping of the event.
    const auto refreshSoon = [this] { QTimer::singleShot(0, this, &MouseSessions::refresh); };
    connect(&m_registry.backend(), &HidBackend::deviceConnected, this, refreshSoon);
    connect(&m_registry.backend(), &HidBackend::deviceDisconnected, this, refreshSoon);
    refresh();
}

void MouseSessions::refresh()
{
    QList<Mouse> mice;
    for (const HidDevicePtr &device : m_registry.getFilteredDevices()) {
        const HidDeviceInfo info = m_registry.registerDevice(device);
        mice.append({info.address, info.productName.value_or(QString())});
    }
    // A session of our own goes with its mouse; a replugged mouse is
    // connected afresh.
    for (auto it = m_ownSessions.begin(); it != m_ownSessions.end();) {
        const bool present = std::any_of(mice.cbegin(), mice.cend(), [&](const Mouse &m) { return m.address == it.key(); });
        it = present ? std::next(it) : m_ownSessions.erase(it);
    }
    if (mice == m_mice)
        return;
    const QList<Mouse> before = std::exchange(m_mice, std::move(mice));
    for (const Mouse &mouse : std::as_const(m_mice)) {
        if (!before.contains(mouse))
            finishCutOffActivation(mouse);
    }
    emit miceChanged();
}

QCoro::Task<> MouseSessions::finishCutOffActivation(Mouse mouse)
{
    // An activation the mouse went away from left it with part of the
    // profile: connecting sends the rest (DeviceSession's connect flow),
    // whether or not a page is open.
    if (!m_storage.getItem(ProfileStore::unsentMarkerKeyPrefix + mouse.deviceName))
        co_return;
    if (pageSessionFor(mouse.address))
        co_return;
    qCInfo(lcSession).noquote() << "finishing the cut-off profile activation of" << mouse.deviceName;
    co_await ownSessionFor(mouse.address);
}

QList<Profile> MouseSessions::storedProfiles(const QString &deviceName) const
{
    const std::optional<nlohmann::ordered_json> stored =
        StoredJsonList(m_storage, ProfileStore::storageKeyPrefix + deviceName).load();
    if (!stored || !stored->is_array())
        return ProfileStore::defaultProfiles();
    QList<Profile> profiles;
    for (const nlohmann::ordered_json &record : *stored)
        profiles.append(Profile(record));
    return profiles;
}

void MouseSessions::addPageSession(DeviceSession *session)
{
    m_pageSessions.removeAll(nullptr);
    if (!session || m_pageSessions.contains(session))
        return;
    m_pageSessions.append(session);
}

DeviceSession *MouseSessions::pageSessionFor(const QString &address) const
{
    for (const QPointer<DeviceSession> &session : m_pageSessions) {
        if (session && session->connectedMouse() && session->connectedMouse()->api().getHID().address() == address)
            return session;
    }
    return nullptr;
}

QCoro::Task<DeviceSession *> MouseSessions::ownSessionFor(QString address)
{
    if (const auto it = m_ownSessions.constFind(address); it != m_ownSessions.cend() && (*it)->hasConnectedMouse())
        co_return it->get();
    auto session = std::make_shared<DeviceSession>(m_registry, m_link, m_storage, m_i18n);
    m_ownSessions.insert(address, session);
    HidRegistry *registry = &m_registry;
    session->setDeviceSource([registry, address](const QList<HidDeviceFilter> &) {
        QList<HidDeviceInfo> devices;
        if (const std::optional<HidDeviceInfo> info = registry->lookup(address))
            devices.append(*info);
        return devices;
    });
    QPointer<MouseSessions> self(this);
    // Held by the coroutine too: an unplug during the connect drops it from the table.
    QList<HidDeviceFilter> filters;
    filters.append(DeviceSession::configInterfaceFilter);
    const bool connected = co_await session->connectMouse(filters);
    if (!self || !connected || m_ownSessions.value(address) != session)
        co_return nullptr;
    qCInfo(lcSession).noquote() << "connected" << session->deviceName() << "for profile switching";
    co_return session.get();
}

QCoro::Task<bool> MouseSessions::activate(QString address, int index)
{
    QPointer<MouseSessions> self(this);
    QPointer<DeviceSession> session = pageSessionFor(address);
    if (!session) {
        session = co_await ownSessionFor(address);
        if (!self || !session)
            co_return false;
        // Our own session's list may be older than what the page or
        // pelmarctl stored since.
        session->profile()->initProfiles(session->deviceId());
    }
    co_return co_await profile_activation::activate(*session, index);
}

} // namespace pelmar
