#pragma once

#include "session/Profile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace pelmar {

class KeyValueStore;
struct MouseConfig;

// The configuration profiles of one device name, saved whole to the key-value
// store ("ol_mouse_profiles_" + device name) after every change. Every change
// replaces the list and emits profilesChanged once.
class ProfileStore : public QObject
{
    Q_OBJECT
    // One map per profile with its `name` and `active`, for list views.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY profilesChanged)
    Q_PROPERTY(int count READ count NOTIFY profilesChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceNameChanged)

public:
    static inline const QString storageKeyPrefix = QStringLiteral("ol_mouse_profiles_");
    // Profiles the panel lets a device have.
    static constexpr int maxProfiles = 6;

    explicit ProfileStore(KeyValueStore &storage, QObject *parent = nullptr);

    const QList<Profile> &profiles() const { return m_profiles; }
    int count() const { return int(m_profiles.size()); }
    QVariantList rows() const;
    QString deviceName() const { return m_deviceName; }
    QString storageKey() const { return storageKeyPrefix + m_deviceName; }

    // The list used when a device has nothing stored: the onboard profile.
    // Each call builds a new copy.
    static QList<Profile> defaultProfiles();

    // Remembers the device name and loads its list (or the default list, which
    // is then saved at once).
    Q_INVOKABLE void initProfiles(const QString &deviceName);

    void setProfiles(const QList<Profile> &profiles);
    void setProfiles(const std::function<QList<Profile>(const QList<Profile> &)> &change);

    // Appends a copy of the profile at `sourceIndex` named `name`, inactive.
    // Nothing happens when sourceIndex is out of range.
    Q_INVOKABLE void createProfile(const QString &name, int sourceIndex);
    Q_INVOKABLE void renameProfile(int index, const QString &name);
    Q_INVOKABLE void delProfile(int index);
    // Marks the profile at `index` active and every other one inactive.
    Q_INVOKABLE void activeProfile(int index);
    // Out-of-range positions change nothing.
    void updateMouseKeys(int index, const ButtonTable &mouseKeys);
    void updateMouseConfig(int index, const MouseConfig &config);

signals:
    void profilesChanged();
    void deviceNameChanged();

private:
    bool isValidIndex(int index) const { return index >= 0 && index < m_profiles.size(); }
    void replace(QList<Profile> profiles);
    void save() const;

    KeyValueStore &m_storage;
    QString m_deviceName;
    QList<Profile> m_profiles;
};

} // namespace pelmar
