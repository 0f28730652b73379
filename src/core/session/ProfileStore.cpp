#include "session/ProfileStore.h"

#include "common/Logging.h"
#include "session/StoredJsonList.h"

#include <QVariantMap>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// The onboard profile used for a device with nothing stored. Its settings
// carry no light_mode; a write to the mouse sends 0 for it.
constexpr const char *defaultProfilesJson = R"([{
    "name": "onboardConfig",
    "active": true,
    "mouseKeys": [
        {"index": 0, "keyValue": 0, "keyName": "leftButton", "lang": "102", "type": 32, "code1": 1, "code2": 0, "code3": 0},
        {"index": 1, "keyValue": 1, "keyName": "rightButton", "lang": "104", "type": 32, "code1": 2, "code2": 0, "code3": 0},
        {"index": 2, "keyValue": 2, "keyName": "middleButton", "lang": "105", "type": 32, "code1": 4, "code2": 0, "code3": 0},
        {"index": 3, "keyValue": 3, "keyName": "backward", "lang": "107", "type": 32, "code1": 8, "code2": 0, "code3": 0},
        {"index": 4, "keyValue": 4, "keyName": "forward", "lang": "106", "type": 32, "code1": 16, "code2": 0, "code3": 0},
        {"index": 5, "keyValue": 5, "keyName": "110_dpi", "lang": "110_dpi", "type": 33, "code1": 85, "code2": 0, "code3": 0},
        {"index": 6, "keyValue": 6, "keyName": "108", "lang": "108", "type": 33, "code1": 170, "code2": 0, "code3": 0},
        {"index": 7, "keyValue": 7, "keyName": "109", "lang": "109", "type": 33, "code1": 170, "code2": 0, "code3": 0},
        {"index": 8, "keyValue": 8, "keyName": "111_dpisubtract", "lang": "111_dpisubtract", "type": 33, "code1": 170, "code2": 0, "code3": 0},
        {"index": 9, "keyValue": 9, "keyName": "fireKey", "lang": "fireKey", "type": 33, "code1": 97, "code2": 0, "code3": 0}
    ],
    "defaultConfig": {
        "report_rate": 3, "dpi_index": 2, "dpi_flag": 6, "dpi_count": 6,
        "dpi1_value": 800, "dpi2_value": 1600, "dpi3_value": 2400,
        "dpi4_value": 3200, "dpi5_value": 5000, "dpi6_value": 12000,
        "scroll_flag": 0, "lod_value": 1, "sensor_flag": 53, "key_respond": 8,
        "sleep_light": 10, "highspeed_mode": 0, "wakeup_flag": 1, "move_light_flag": 1
    }
}])";

QList<Profile> profilesFromJson(const Json &list)
{
    QList<Profile> profiles;
    profiles.reserve(qsizetype(list.size()));
    for (const Json &record : list)
        profiles.append(Profile(record));
    return profiles;
}

} // namespace

ProfileStore::ProfileStore(KeyValueStore &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
}

QVariantList ProfileStore::rows() const
{
    QVariantList rows;
    for (const Profile &profile : m_profiles)
        rows.append(QVariantMap{{QStringLiteral("name"), profile.name()}, {QStringLiteral("active"), profile.isActive()}});
    return rows;
}

QList<Profile> ProfileStore::defaultProfiles()
{
    return profilesFromJson(Json::parse(defaultProfilesJson));
}

void ProfileStore::initProfiles(const QString &deviceName)
{
    if (m_deviceName != deviceName) {
        m_deviceName = deviceName;
        emit deviceNameChanged();
    }
    const std::optional<Json> stored = StoredJsonList(m_storage, storageKey()).load();
    replace(stored ? profilesFromJson(*stored) : defaultProfiles());
}

void ProfileStore::setProfiles(const QList<Profile> &profiles)
{
    replace(profiles);
}

void ProfileStore::setProfiles(const std::function<QList<Profile>(const QList<Profile> &)> &change)
{
    replace(change(m_profiles));
}

void ProfileStore::createProfile(const QString &name, int sourceIndex)
{
    if (!isValidIndex(sourceIndex))
        return;
    Profile copy = m_profiles.at(sourceIndex);
    copy.setName(name);
    copy.setActive(false);
    QList<Profile> profiles = m_profiles;
    profiles.append(copy);
    replace(std::move(profiles));
}

void ProfileStore::renameProfile(int index, const QString &name)
{
    if (!isValidIndex(index))
        return;
    QList<Profile> profiles = m_profiles;
    profiles[index].setName(name);
    replace(std::move(profiles));
}

void ProfileStore::delProfile(int index)
{
    if (!isValidIndex(index))
        return;
    QList<Profile> profiles = m_profiles;
    profiles.removeAt(index);
    replace(std::move(profiles));
}

void ProfileStore::activeProfile(int index)
{
    QList<Profile> profiles = m_profiles;
    for (qsizetype i = 0; i < profiles.size(); ++i)
        profiles[i].setActive(i == index);
    replace(std::move(profiles));
}

void ProfileStore::updateMouseKeys(int index, const ButtonTable &mouseKeys)
{
    if (!isValidIndex(index))
        return;
    QList<Profile> profiles = m_profiles;
    profiles[index].setMouseKeys(mouseKeys);
    replace(std::move(profiles));
}

void ProfileStore::updateMouseConfig(int index, const MouseConfig &config)
{
    if (!isValidIndex(index))
        return;
    QList<Profile> profiles = m_profiles;
    profiles[index].setDefaultConfig(config);
    replace(std::move(profiles));
}

void ProfileStore::replace(QList<Profile> profiles)
{
    m_profiles = std::move(profiles);
    save();
    emit profilesChanged();
}

void ProfileStore::save() const
{
    if (m_profiles.isEmpty())
        return;
    Json list = Json::array();
    for (const Profile &profile : m_profiles)
        list.push_back(profile.toJson());
    StoredJsonList(m_storage, storageKey()).save(list);
}

} // namespace pelmar
