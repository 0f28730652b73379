/*
 * Keeps the profile list of one device in step with its entry in the key-value store. Edits are
 * written as functions from list to list and pass through apply, which runs them on the stored
 * list, saves the result and only then replaces the list held here and signals it. Changes
 * reported by the store's feed end in reload. initProfiles has to come first, because the keys are
 * built from the device name.
 */
#include "session/ProfileStore.h"

#include "common/Logging.h"
#include "session/StoredJsonList.h"
#include "storage/KeyValueStore.h"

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

// A record that is not an object becomes an empty profile instead of being dropped, so positions
// here match those in the stored list.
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
    connect(&storage.changes(), &StoreChangeFeed::changed, this, &ProfileStore::takeStoredChange);
}

void ProfileStore::takeStoredChange(const QString &key)
{
    // Without a device name the key would be the bare prefix, so changes are ignored until
    // initProfiles has set one.
    if (!m_deviceName.isEmpty() && key == storageKey())
        reload();
}

bool ProfileStore::reload()
{
    const std::optional<Json> stored = StoredJsonList(m_storage, storageKey()).load();
    if (!stored)
        return m_storage.isOpen(); // nothing stored (or unreadable, now kept aside): the list stays
    QList<Profile> profiles = profilesFromJson(*stored);
    if (profiles != m_profiles) {
        m_profiles = std::move(profiles);
        emit profilesChanged();
    }
    return true;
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
    // Json::parse throws on malformed text, so an edit of the literal above has to stay valid
    // JSON.
    return profilesFromJson(Json::parse(defaultProfilesJson));
}

void ProfileStore::initProfiles(const QString &deviceName)
{
    // The name is set before loading, which takes its key from it. The default list is then passed
    // as the fallback because the list held here may still be the previous device's and would be
    // stored under the new name. The forced signal reaches views even when both lists are equal.
    if (m_deviceName != deviceName) {
        m_deviceName = deviceName;
        emit deviceNameChanged();
    }
    // Loading saves too: a device seen for the first time gets its default
    // list stored at once.
    const bool loaded = apply([](const QList<Profile> &profiles) { return profiles; }, defaultProfiles(), true);
    if (!loaded) {
        // Show what can be read, so the page is not blank; changes will
        // report that they are not saved.
        const std::optional<Json> stored = StoredJsonList(m_storage, storageKey()).load();
        m_profiles = stored ? profilesFromJson(*stored) : defaultProfiles();
        emit profilesChanged();
    }
}

// The lowest position wins when several profiles are marked.
std::optional<int> ProfileStore::activeIndexOf(const QList<Profile> &profiles)
{
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (profiles.at(i).isActive())
            return int(i);
    }
    return std::nullopt;
}

int ProfileStore::followActiveProfile()
{
    // The active flag counts only together with the marker. Without it, a list with profile 2
    // flagged gets profile 0 flagged instead, then the marker; the next call finds both and
    // returns the position flagged by then.
    const bool marked = m_storage.getItem(activeMarkerKey()).has_value();
    if (const std::optional<int> active = activeIndex(); marked && active)
        return *active;
    if (m_profiles.isEmpty())
        return 0;
    // An empty optional also differs from 0, so a list with no active profile takes this path too.
    if (activeIndex() != 0 && !activeProfile(0))
        return 0; // not saved: the marker waits for a list that is
    // Written after the flag, so that no marker is set for a list that could not be saved. If this
    // write fails, the next call starts from the first profile again.
    if (!marked && !m_storage.setItem(activeMarkerKey(), QStringLiteral("true")))
        qCWarning(lcStore).noquote() << "cannot store" << activeMarkerKey() << m_storage.lastError();
    return 0;
}

bool ProfileStore::activeProfileUnsent() const
{
    return m_storage.getItem(unsentMarkerKey()).has_value();
}

void ProfileStore::setActiveProfileUnsent(bool unsent)
{
    if (unsent == activeProfileUnsent())
        return;
    const bool stored = unsent ? m_storage.setItem(unsentMarkerKey(), QStringLiteral("true"))
                               : m_storage.removeItem(unsentMarkerKey());
    if (!stored)
        qCWarning(lcStore).noquote() << "cannot store" << unsentMarkerKey() << m_storage.lastError();
}

bool ProfileStore::setProfiles(const QList<Profile> &profiles)
{
    // The stored list is ignored, so edits made since the caller read its copy are replaced; the
    // overload taking a Change builds on them instead.
    return apply([&profiles](const QList<Profile> &) { return profiles; });
}

bool ProfileStore::setProfiles(const Change &change)
{
    return apply(change);
}

bool ProfileStore::createProfile(const QString &name, int sourceIndex, bool *full)
{
    // Set inside the change, from the list as stored, and set afresh if the change is repeated.
    // With five profiles stored the copy lands at position 5; with six nothing is added and the
    // call returns false. A sourceIndex out of range adds nothing either, but does not count as a
    // failure.
    bool atLimit = false;
    const bool saved = apply([&](QList<Profile> profiles) {
        atLimit = profiles.size() >= maxProfiles;
        if (atLimit || sourceIndex < 0 || sourceIndex >= profiles.size())
            return profiles;
        Profile copy = profiles.at(sourceIndex);
        copy.setName(name);
        copy.setActive(false);
        // An application follows one profile: the source keeps its links.
        copy.removeAppLinks();
        profiles.append(copy);
        return profiles;
    });
    if (full)
        *full = atLimit;
    return saved && !atLimit;
}

bool ProfileStore::renameProfile(int index, const QString &name)
{
    return apply([&](QList<Profile> profiles) {
        if (index >= 0 && index < profiles.size())
            profiles[index].setName(name);
        return profiles;
    });
}

bool ProfileStore::delProfile(int index)
{
    // Separates a refusal from a failed save: an active profile or an index out of range gives
    // false without saveFailed having to be emitted.
    bool deleted = false;
    const bool saved = apply([&](QList<Profile> profiles) {
        // The profile the mouse holds stays, also when another program
        // activated it after this list was read.
        deleted = index >= 0 && index < profiles.size() && !profiles.at(index).isActive();
        if (deleted)
            profiles.removeAt(index);
        return profiles;
    });
    return saved && deleted;
}

// An index outside the list clears the flag on every profile, so callers check the range first, as
// profile_activation::activate does.
bool ProfileStore::activeProfile(int index)
{
    return apply([&](QList<Profile> profiles) {
        for (qsizetype i = 0; i < profiles.size(); ++i)
            profiles[i].setActive(i == index);
        return profiles;
    });
}

bool ProfileStore::updateMouseKeys(int index, const ButtonTable &mouseKeys)
{
    return apply([&](QList<Profile> profiles) {
        if (index >= 0 && index < profiles.size())
            profiles[index].setMouseKeys(mouseKeys);
        return profiles;
    });
}

bool ProfileStore::updateMouseConfig(int index, const MouseConfig &config)
{
    return apply([&](QList<Profile> profiles) {
        if (index >= 0 && index < profiles.size())
            profiles[index].setDefaultConfig(config);
        return profiles;
    });
}

bool ProfileStore::updateActiveMouseKeys(const ButtonTable &mouseKeys)
{
    return apply([&](QList<Profile> profiles) {
        // Searches the list handed in; activeIndex() would answer for the list held here, which
        // may be older.
        if (const std::optional<int> active = activeIndexOf(profiles))
            profiles[*active].setMouseKeys(mouseKeys);
        return profiles;
    });
}

bool ProfileStore::updateActiveMouseConfig(const MouseConfig &config)
{
    return apply([&](QList<Profile> profiles) {
        if (const std::optional<int> active = activeIndexOf(profiles))
            profiles[*active].setDefaultConfig(config);
        return profiles;
    });
}

bool ProfileStore::apply(const Change &change, const QList<Profile> &fallback, bool notify)
{
    // Lives outside the change so that it can become the held list after the save. Each run
    // assigns it whole, so a repeat keeps nothing of the run before.
    QList<Profile> result;
    const StoredJsonList entry(m_storage, storageKey());
    const bool saved = entry.update([&](const std::optional<Json> &stored) -> std::optional<Json> {
        const QList<Profile> base = stored ? profilesFromJson(*stored) : fallback;
        result = change(base);
        // Only a list that was already stored can skip the write. With nothing stored the fallback
        // is saved even when the change left it alone, which is how a new device gets its default
        // list.
        if (stored && result == base)
            return std::nullopt;
        Json list = Json::array();
        for (const Profile &profile : result)
            list.push_back(profile.toJson());
        return list;
    });
    if (!saved) {
        // The list held here is untouched on this path. The reason is kept before the signal, so a
        // slot can already read lastSaveError().
        m_lastSaveError = m_storage.lastError();
        emit saveFailed(m_lastSaveError);
        return false;
    }
    // Compared with the list held here, not the stored one: if another program renamed a profile
    // and this change did nothing, the rename is still taken over and signalled.
    if (notify || result != m_profiles) {
        m_profiles = std::move(result);
        emit profilesChanged();
    }
    return true;
}

} // namespace pelmar
