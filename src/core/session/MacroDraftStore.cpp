/*
 * Keeps one macro draft per device name as JSON text in the key-value store. Saving folds the edit
 * target into the macro's own record as one extra member; loading takes it out again before the
 * macro is handed over. Store failures are logged and, when saving or removing, also returned as
 * false.
 */
#include "session/MacroDraftStore.h"

#include "common/JsonFields.h"
#include "common/JsonParse.h"
#include "common/Logging.h"
#include "session/StoredJsonList.h"
#include "storage/KeyValueStore.h"

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// Refuses a target without a number or with a negative one, while a missing name becomes empty:
// {"number": 3} gives 3 and "".
std::optional<MacroDraft::Edited> readEdits(const Json &member)
{
    std::optional<int> number;
    std::optional<QString> name;
    if (!member.is_object() || !json::readInt(member, "number", number) || !json::readText(member, "name", name)
        || !number || *number < 0)
        return std::nullopt;
    return MacroDraft::Edited{*number, name.value_or(QString())};
}

// Nothing when the text is not a draft.
std::optional<MacroDraft> parseDraft(const QString &text)
{
    const std::optional<Json> value = json::parseBounded(text.toUtf8());
    if (!value)
        return std::nullopt;
    std::optional<MacroRecord> macro = MacroRecord::fromJson(*value);
    if (!macro)
        return std::nullopt;
    MacroDraft draft;
    // The edit target is the draft's own member, not one of the macro's.
    if (const auto it = macro->unknownMembers.find(MacroDraftStore::editsMember); it != macro->unknownMembers.end()) {
        // A null member counts as no edit target, but a malformed one rejects the whole draft, so
        // an edit is not mistaken for a new macro.
        if (!it->is_null()) {
            draft.edits = readEdits(*it);
            if (!draft.edits)
                return std::nullopt;
        }
        // Erased only after it was read, since the iterator ends here; otherwise the macro would
        // carry the member along as one of its own.
        macro->unknownMembers.erase(it);
    }
    draft.macro = std::move(*macro);
    return draft;
}

} // namespace

MacroDraftStore::MacroDraftStore(KeyValueStore &storage, QString deviceName)
    : m_storage(storage)
    , m_deviceName(std::move(deviceName))
{
}

std::optional<MacroDraft> MacroDraftStore::load() const
{
    const std::optional<QString> text = m_storage.getItem(storageKey());
    if (!text)
        return std::nullopt;
    std::optional<MacroDraft> draft = parseDraft(*text);
    // The entry is removed only once keepAside has succeeded, so a failed backup leaves the text
    // where it was.
    if (draft)
        return draft;
    // The backup keys of stored lists serve a draft as well.
    if (StoredJsonList(m_storage, storageKey()).keepAside(*text) && !m_storage.removeItem(storageKey()))
        qCWarning(lcStore).noquote() << "cannot remove the unreadable entry" << storageKey() << ':' << m_storage.lastError();
    return std::nullopt;
}

bool MacroDraftStore::keep(const MacroDraft &draft) const
{
    Json record = draft.macro.toJson();
    // A member of this name inside the macro would otherwise make a new macro load as an edit.
    record.erase(editsMember);
    if (draft.edits)
        record[editsMember] = Json{{"number", draft.edits->number}, {"name", draft.edits->name.toStdString()}};
    // With the replace handler, invalid UTF-8 becomes replacement characters instead of making
    // dump throw.
    const QString text = QString::fromStdString(record.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (!m_storage.setItem(storageKey(), text)) {
        qCWarning(lcStore).noquote() << "cannot save" << storageKey() << ':' << m_storage.lastError();
        return false;
    }
    return true;
}

bool MacroDraftStore::remove() const
{
    if (!m_storage.removeItem(storageKey())) {
        qCWarning(lcStore).noquote() << "cannot remove" << storageKey() << ':' << m_storage.lastError();
        return false;
    }
    return true;
}

} // namespace pelmar
