/*
 * Reads and writes one JSON array held as text under one key of the store. Stored text goes
 * through a single parse step that tells apart a usable list, null (treated as no list) and
 * unreadable text. Unreadable text is copied to a backup key before its entry is removed, so a
 * failed copy leaves the original in place. The read-modify-write path works inside a store
 * transaction, does that clean-up outside it and then tries once more.
 */
#include "session/StoredJsonList.h"

#include "common/JsonParse.h"
#include "common/Logging.h"
#include "storage/KeyValueStore.h"

#include <QDateTime>

namespace pelmar {

namespace {

// An empty array passes, as it has no item that could fail.
bool isListOfRecords(const nlohmann::ordered_json &value)
{
    if (!value.is_array())
        return false;
    for (const auto &item : value) {
        if (!item.is_object())
            return false;
    }
    return true;
}

} // namespace

StoredJsonList::StoredJsonList(KeyValueStore &store, QString key)
    : m_store(store)
    , m_key(std::move(key))
{
}

// `readable` and the returned value answer different questions: null is readable but gives no
// list, while bad text is unreadable and gives no list. A validator replaces the check for
// records, but it is asked only about arrays.
std::optional<nlohmann::ordered_json> StoredJsonList::parse(const QString &text, const Validator &isReadable,
                                                            bool *readable) const
{
    std::optional<nlohmann::ordered_json> value = json::parseBounded(text.toUtf8());
    *readable = value
                && (value->is_null()
                    || (value->is_array() && (isReadable ? isReadable(*value) : isListOfRecords(*value))));
    if (!*readable || value->is_null())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::ordered_json> StoredJsonList::load(const Validator &isReadable) const
{
    const std::optional<QString> text = m_store.getItem(m_key);
    // A failed read ends here too, since getItem() gives nothing for it as well.
    if (!text)
        return std::nullopt;
    bool readable = false;
    std::optional<nlohmann::ordered_json> value = parse(*text, isReadable, &readable);
    if (!readable) {
        if (!keepAside(*text))
            return std::nullopt;
        if (!m_store.removeItem(m_key)) {
            qCWarning(lcStore).noquote() << "cannot remove the unreadable entry" << m_key << ':' << m_store.lastError();
            return std::nullopt;
        }
        qCWarning(lcStore).noquote() << "stored entry" << m_key
                                     << "is unreadable; its text was kept aside and the entry is treated as missing";
    }
    return value;
}

bool StoredJsonList::update(const Change &change, const Validator &isReadable) const
{
    // The second attempt follows keeping an unreadable entry aside; if yet
    // another process stores something unreadable meanwhile, give up rather
    // than overwrite it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Stays true when the entry is missing, because parse() does not run then.
        bool readable = true;
        const bool stored = m_store.update(m_key, [&](const std::optional<QString> &text) -> KeyValueStore::Edit {
            const std::optional<nlohmann::ordered_json> current = text ? parse(*text, isReadable, &readable)
                                                                       : std::nullopt;
            // Ends the transaction without a write; `readable` tells the code after it that the
            // change has not been applied.
            if (!readable)
                return std::nullopt;
            const std::optional<nlohmann::ordered_json> next = change(current);
            if (!next)
                return std::nullopt;
            // An empty list is not written; the entry goes instead, so that
            // deleting the last record is not undone at the next load.
            if (next->empty())
                return current ? KeyValueStore::Edit::removal() : KeyValueStore::Edit();
            // The store skips the write when this text equals the current one, so an unchanged
            // list logs no change.
            return QString::fromStdString(next->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        });
        if (!stored) {
            qCWarning(lcStore).noquote() << "cannot save" << m_key << ':' << m_store.lastError();
            return false;
        }
        if (readable)
            return true;
        // Must run after the update has ended: load() writes in transactions of its own, and
        // SQLite refuses a BEGIN inside an open one. If the backup fails, the second attempt meets
        // the same text and the result is false.
        load(isReadable);
    }
    return false;
}

bool StoredJsonList::save(const nlohmann::ordered_json &list) const
{
    // Unlike update(), which removes the entry for an empty list, this refuses and leaves the
    // stored one alone.
    if (list.empty())
        return false;
    const std::string text = list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!m_store.setItem(m_key, QString::fromStdString(text))) {
        qCWarning(lcStore).noquote() << "cannot save" << m_key << ':' << m_store.lastError();
        return false;
    }
    return true;
}

bool StoredJsonList::keepAside(const QString &text) const
{
    // The milliseconds keep backups apart; setItem() would overwrite an earlier one under the same
    // key.
    const QString backupKey = m_key + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    if (!m_store.setItem(backupKey, text)) {
        qCWarning(lcStore).noquote() << "stored entry" << m_key << "is unreadable and could not be backed up:"
                                     << m_store.lastError();
        return false;
    }
    qCWarning(lcStore).noquote() << "unreadable text of" << m_key << "kept as" << backupKey;
    return true;
}

} // namespace pelmar
