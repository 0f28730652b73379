#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <optional>

namespace pelmar {

class KeyValueStore;

// A JSON array kept as one text entry of the key-value store: the persisted
// form of the profile and macro lists.
class StoredJsonList
{
public:
    StoredJsonList(KeyValueStore &store, QString key);

    const QString &key() const { return m_key; }

    using Validator = std::function<bool(const nlohmann::ordered_json &list)>;

    // The stored array, or nothing when the entry is missing or holds null.
    // An entry that is not a JSON array of objects, or that `isReadable`
    // refuses, is copied to a backup key (key + ".unreadable-" + UTC time) and
    // removed, with a warning, so that the caller can fall back to its default
    // without destroying the text.
    std::optional<nlohmann::ordered_json> load(const Validator &isReadable = {}) const;

    // Writes the array as compact JSON. An empty array is never written: the
    // entry keeps its previous content.
    bool save(const nlohmann::ordered_json &list) const;

private:
    void keepUnreadable(const QString &text) const;

    KeyValueStore &m_store;
    QString m_key;
};

} // namespace pelmar
