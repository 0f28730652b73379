#pragma once

#include <QString>
#include <QStringList>

namespace pelmar {

class KeyValueStore;

// The devices the user has granted, by HidDevice::grantKey(), kept as a JSON
// list in the key-value store so grants outlive the program. Read from the
// store on every query, so several registries on one store agree.
class HidGrantStore
{
public:
    static constexpr const char *storageKey = "hid_granted_devices";

    explicit HidGrantStore(KeyValueStore &store);

    bool contains(const QString &grantKey) const;
    // Adds the key (once). Returns false when the store refused the write.
    bool add(const QString &grantKey);
    QStringList grantKeys() const;

private:
    KeyValueStore &m_store;
};

} // namespace pelmar
