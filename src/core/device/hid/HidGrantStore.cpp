/*
 * Keeps the granted device keys as one JSON array of strings under a single storage key. Queries
 * and writes both go through listOf, which turns absent, unparsable or non-array text into an
 * empty list, so damaged data counts as no grants. Nothing is cached here: a query loads and
 * parses the text again, and add reads, checks for duplicates and builds the new text inside one
 * store update.
 */
#include "device/hid/HidGrantStore.h"

#include "common/JsonParse.h"
#include "common/Logging.h"
#include "storage/KeyValueStore.h"

#include <nlohmann/json.hpp>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// The list in a stored text, or an empty array when nothing usable is stored.
Json listOf(const std::optional<QString> &text)
{
    if (!text)
        return Json::array();
    // A failed parse becomes a null Json, which is not an array, so it takes the same way out
    // below as valid JSON of another kind, such as an object.
    Json list = json::parseBounded(text->toUtf8()).value_or(Json());
    if (!list.is_array()) {
        qCWarning(lcHid).noquote() << "Ignoring unreadable device grants stored under"
                                   << HidGrantStore::storageKey;
        return Json::array();
    }
    return list;
}

Json loadList(const KeyValueStore &store)
{
    return listOf(store.getItem(QString::fromLatin1(HidGrantStore::storageKey)));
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
        // get<std::string>() throws on other types, so entries that are not strings are passed
        // over; add keeps them when it writes the list back.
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
    const std::string key = grantKey.toStdString();
    // One transaction: another process may add a grant at the same time.
    const bool stored = m_store.update(QString::fromLatin1(storageKey), [&key](const std::optional<QString> &text) {
        Json list = listOf(text);
        for (const Json &entry : list) {
            // A key already listed gives an empty optional instead of new text, so it is not
            // appended a second time.
            if (entry.is_string() && entry.get<std::string>() == key)
                return std::optional<QString>();
        }
        list.push_back(key);
        return std::optional<QString>(QString::fromStdString(list.dump()));
    });
    if (!stored) {
        qCWarning(lcHid).noquote() << "Could not store the grant for" << grantKey << ":" << m_store.lastError();
        return false;
    }
    return true;
}

} // namespace pelmar
