#pragma once

#include "session/Profile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace pelmar {

class KeyValueStore;
struct MouseConfig;

// The configuration profiles of one device name, saved whole to the key-value
// store ("ol_mouse_profiles_" + device name) after every change. Every change
// replaces the list and emits profilesChanged once.
//
// Another process (pelmarctl next to the window), or another object of this
// one, may change the same entry: each change is applied, in one store
// transaction, to the list as stored at that moment, and the list held here
// becomes that result. Every change of the entry, whoever made it, is read
// back through the store's change feed, so the list held here follows the
// store without a change of its own. A change the store cannot save changes
// nothing here, returns false and emits saveFailed.
class ProfileStore : public QObject
{
    Q_OBJECT
    // One map per profile with its `name` and `active`, for list views.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY profilesChanged)
    Q_PROPERTY(int count READ count NOTIFY profilesChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceNameChanged)

public:
    static inline const QString storageKeyPrefix = QStringLiteral("ol_mouse_profiles_");
    // Present once the device's `active` flag names the profile its mouse
    // holds (see followActiveProfile).
    static inline const QString activeMarkerKeyPrefix = QStringLiteral("ol_mouse_active_profile_");
    // Present while the active profile may not have reached the mouse whole
    // (see activeProfileUnsent).
    static inline const QString unsentMarkerKeyPrefix = QStringLiteral("ol_mouse_profile_unsent_");
    // Profiles the panel lets a device have.
    static constexpr int maxProfiles = 6;

    explicit ProfileStore(KeyValueStore &storage, QObject *parent = nullptr);

    const QList<Profile> &profiles() const { return m_profiles; }
    int count() const { return int(m_profiles.size()); }
    QVariantList rows() const;
    QString deviceName() const { return m_deviceName; }
    QString storageKey() const { return storageKeyPrefix + m_deviceName; }
    QString activeMarkerKey() const { return activeMarkerKeyPrefix + m_deviceName; }
    QString unsentMarkerKey() const { return unsentMarkerKeyPrefix + m_deviceName; }
    // Why the last change that failed was not saved.
    QString lastSaveError() const { return m_lastSaveError; }

    // The list used when a device has nothing stored: the onboard profile.
    // Each call builds a new copy.
    static QList<Profile> defaultProfiles();

    // Remembers the device name and loads its list (or the default list, which
    // is then saved at once).
    Q_INVOKABLE void initProfiles(const QString &deviceName);

    // The position of the active profile, or nothing when none is marked.
    std::optional<int> activeIndex() const { return activeIndexOf(m_profiles); }
    static std::optional<int> activeIndexOf(const QList<Profile> &profiles);

    // The position that changes to this device's settings go into: the
    // active profile, which is the one its mouse holds, since activating a
    // profile is what sends it to the mouse. Versions before this one wrote
    // every change after a start into the first profile, whichever was marked
    // active; a list they kept (recognised by the missing marker), or one with
    // no active profile, gets its first profile marked active, so the mouse,
    // the list shown and the next change agree again. Call after initProfiles.
    int followActiveProfile();
    // Reads the list as stored now, which another program may have changed
    // (another profile activated, say); writes nothing. profilesChanged
    // follows when it differs from the list held here. False when the entry
    // cannot be read (the list held here stays).
    bool reload();

    // Whether the active profile may not have reached the mouse whole: its
    // activation was cut off (the mouse unplugged, or stopped answering) and
    // the mouse may hold part of it. The connect flow then sends the profile
    // again instead of storing the mouse's half-changed memory into it.
    bool activeProfileUnsent() const;
    void setActiveProfileUnsent(bool unsent);

    // The operations below return false when the change could not be saved.
    bool setProfiles(const QList<Profile> &profiles);
    // `change` gets the list as stored right now (or the list held here when
    // nothing is stored) and may run more than once or not at all.
    using Change = std::function<QList<Profile>(const QList<Profile> &)>;
    bool setProfiles(const Change &change);

    // Appends a copy of the profile at `sourceIndex` named `name`, inactive.
    // Nothing happens when sourceIndex is out of range, or when the device
    // has maxProfiles already as stored at that moment (`*full` then says so).
    Q_INVOKABLE bool createProfile(const QString &name, int sourceIndex) { return createProfile(name, sourceIndex, nullptr); }
    bool createProfile(const QString &name, int sourceIndex, bool *full);
    Q_INVOKABLE bool renameProfile(int index, const QString &name);
    // The active profile is never deleted (false).
    Q_INVOKABLE bool delProfile(int index);
    // Marks the profile at `index` active and every other one inactive.
    Q_INVOKABLE bool activeProfile(int index);
    // Out-of-range positions change nothing.
    bool updateMouseKeys(int index, const ButtonTable &mouseKeys);
    bool updateMouseConfig(int index, const MouseConfig &config);
    // Store into the profile that is active as stored at that moment, which
    // is the one the mouse holds, and into no other: another program may
    // have activated a profile since this list was read. A list with no
    // active profile takes nothing.
    bool updateActiveMouseKeys(const ButtonTable &mouseKeys);
    bool updateActiveMouseConfig(const MouseConfig &config);

signals:
    void profilesChanged();
    void deviceNameChanged();
    // A change was not stored; `error` says why (for the log, not the user).
    void saveFailed(const QString &error);

private:
    // Applies `change` to the stored list (or to `fallback` when nothing is
    // stored) and saves the result. profilesChanged follows when the list held
    // here changes, or always with `notify`.
    bool apply(const Change &change, const QList<Profile> &fallback, bool notify = false);
    bool apply(const Change &change) { return apply(change, m_profiles); }
    void takeStoredChange(const QString &key);

    KeyValueStore &m_storage;
    QString m_deviceName;
    QList<Profile> m_profiles;
    QString m_lastSaveError;
};

} // namespace pelmar
