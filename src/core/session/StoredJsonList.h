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
    // An entry that is not a JSON array, whose items are not all objects (or
    // that `isReadable`, when given, refuses instead), is copied to a backup key (key + ".unreadable-" + UTC time) and
    // removed, with a warning, so that the caller can fall back to its default
    // without destroying the text.
    std::optional<nlohmann::ordered_json> load(const Validator &isReadable = {}) const;

    // Writes the array as compact JSON. An empty array is never written: the
    // entry keeps its previous content. False when the store refused it.
    [[nodiscard]] bool save(const nlohmann::ordered_json &list) const;

    // Gets the list stored right now (nothing when the entry is missing or
    // null) and gives the list to store, or nothing to leave the entry alone.
    using Change = std::function<std::optional<nlohmann::ordered_json>(
        const std::optional<nlohmann::ordered_json> &current)>;
    // One read-modify-write transaction of the entry, so that a change made
    // meanwhile by another process is the base of this one and not undone. An
    // unreadable entry is first kept aside as load() does. An empty result is
    // never written: it removes the entry, so the list reads back as missing.
    // False when the store failed; nothing was changed then.
    [[nodiscard]] bool update(const Change &change, const Validator &isReadable = {}) const;

    // Copies `text` to a backup key (key + ".unreadable-" + UTC time).
    [[nodiscard]] bool keepAside(const QString &text) const;

private:
    std::optional<nlohmann::ordered_json> parse(const QString &text, const Validator &isReadable, bool *readable) const;

    KeyValueStore &m_store;
    QString m_key;
};

} // namespace pelmar
