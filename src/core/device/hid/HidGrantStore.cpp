#include "device/hid/HidGrantStore.h"

#include "common/Logging.h"
#include "storage/KeyValueStore.h"

#include <nlohmann/json.hpp>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// The stored list, or an empty array when nothing usable is stored.
Json loadList(const KeyValueStore &store)
{
    const auto text = store.getItem(QString::fromLatin1(HidGrantStore::storageKey));
    if (!text)
        return Json::array();
    Json list = Json::parse(text->toStdString(), nullptr, false);
    if (!list.is_array()) {
        qCWarning(lcHid).noquote() << "Ignoring unreadable device grants stored under"
                                   << HidGrantStore::storageKey;
        return Json::array();
    }
    return list;
}

} // namespace

HidGrantStore::HidGrantStore(KeyValueStore &store)
    : m_store(store)
{
}

QStringList HidGrantStore::grantKeys() const
{
    QStringList keys;
    for (const Json &entry : loadList(m_store)) {
        if (entry.is_string())
            keys.append(QString::fromStdString(entry.get<std::string>()));
    }
    return keys;
}

bool HidGrantStore::contains(const QString &grantKey) const
{
    return grantKeys().contains(grantKey);
}

bool HidGrantStore::add(const QString &grantKey)
{
    Json list = loadList(m_store);
    const std::string key = grantKey.toStdString();
    for (const Json &entry : list) {
        if (entry.is_string() && entry.get<std::string>() == key)
            return true;
    }
    list.push_back(key);
    if (!m_store.setItem(QString::fromLatin1(storageKey), QString::fromStdString(list.dump()))) {
        qCWarning(lcHid).noquote() << "Could not store the grant for" << grantKey << ":" << m_store.lastError();
        return false;
    }
    return true;
}

} // namespace pelmar
