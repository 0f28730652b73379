#include "session/MacroStore.h"

#include "common/JsonParse.h"
#include "common/Logging.h"
#include "session/StoredJsonList.h"
#include "storage/KeyValueStore.h"

#include <algorithm>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// The records that can be read, in their order.
QList<MacroRecord> readableRecords(const Json &list)
{
    QList<MacroRecord> macros;
    for (const Json &record : list) {
        if (std::optional<MacroRecord> macro = MacroRecord::fromJson(record))
            macros.append(std::move(*macro));
    }
    return macros;
}

bool isReadableList(const Json &list)
{
    return std::all_of(list.begin(), list.end(), [](const Json &record) { return MacroRecord::fromJson(record).has_value(); });
}

Json toJson(const QList<MacroRecord> &macros)
{
    Json list = Json::array();
    for (const MacroRecord &macro : macros)
        list.push_back(macro.toJson());
    return list;
}

} // namespace

MacroStore::MacroStore(KeyValueStore &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
    connect(&storage.changes(), &StoreChangeFeed::changed, this, [this](const QString &key) {
        if (!m_deviceName.isEmpty() && key == storageKey())
            reload();
    });
}

void MacroStore::reload()
{
    // Records that cannot be read are skipped here; setting them aside is
    // for the load of a page (initMacro), not for every change another
    // program makes.
    if (!m_storage.isOpen())
        return;
    const std::optional<QString> text = m_storage.getItem(storageKey());
    QList<MacroRecord> macros;
    if (text) {
        const std::optional<Json> stored = json::parseBounded(text->toUtf8());
        if (!stored || !stored->is_array())
            return;
        macros = readableRecords(*stored);
    }
    if (macros != m_macroList) {
        m_macroList = std::move(macros);
        emit macroListChanged();
    }
}

QStringList MacroStore::names() const
{
    QStringList names;
    for (const MacroRecord &macro : m_macroList)
        names.append(macro.name);
    return names;
}

QList<MacroRecord> MacroStore::initMacro(const QString &deviceName)
{
    m_deviceName = deviceName;
    const StoredJsonList entry(m_storage, storageKey());
    // Only what is not a list at all is set aside whole here; a list with
    // some unreadable records is sorted out below.
    std::optional<Json> stored = entry.load([](const Json &) { return true; });
    if (!stored)
        return {};
    QList<MacroRecord> macros = readableRecords(*stored);
    if (!isReadableList(*stored)) {
        // Keep the whole text aside, then store the records that were read,
        // so that the unreadable ones are set aside once and not at every
        // load.
        qCWarning(lcStore).noquote() << "stored entry" << storageKey() << "is unreadable in"
                                     << stored->size() - std::size_t(macros.size()) << "of its" << stored->size()
                                     << "records; they are kept aside and the others loaded";
        const QString text = QString::fromStdString(stored->dump(-1, ' ', false, Json::error_handler_t::replace));
        if (entry.keepAside(text)) {
            const bool rewritten = macros.isEmpty() ? m_storage.removeItem(storageKey())
                                                    : m_storage.setItem(storageKey(), QString::fromStdString(
                                                          toJson(macros).dump(-1, ' ', false, Json::error_handler_t::replace)));
            if (!rewritten)
                qCWarning(lcStore).noquote() << "cannot rewrite" << storageKey() << ':' << m_storage.lastError();
        }
        if (macros.isEmpty())
            return {};
    }
    // Loading is not a change: the entry already holds this list.
    m_macroList = macros;
    emit macroListChanged();
    return macros;
}

bool MacroStore::setMacroList(const QList<MacroRecord> &macros)
{
    return apply([&macros](const QList<MacroRecord> &) { return macros; });
}

bool MacroStore::setMacroList(const Change &change)
{
    return apply(change);
}

QList<MacroRecord> MacroStore::changeMacro(int index, const MacroRecord &macro)
{
    apply([&](QList<MacroRecord> macros) {
        if (index >= 0 && index < macros.size())
            macros[index] = macro;
        return macros;
    });
    return m_macroList;
}

bool MacroStore::deleteMacro(int index)
{
    return apply([&](QList<MacroRecord> macros) {
        if (index >= 0 && index < macros.size())
            macros.removeAt(index);
        return macros;
    });
}

bool MacroStore::checkName(const QString &name) const
{
    return std::any_of(m_macroList.cbegin(), m_macroList.cend(), [&](const MacroRecord &m) { return m.name == name; });
}

bool MacroStore::apply(const Change &change)
{
    QList<MacroRecord> result;
    const bool saved = StoredJsonList(m_storage, storageKey()).update([&](const std::optional<Json> &stored) -> std::optional<Json> {
        const QList<MacroRecord> base = stored ? readableRecords(*stored) : m_macroList;
        result = change(base);
        if (stored && result == base)
            return std::nullopt;
        return toJson(result);
    }, isReadableList);
    if (!saved) {
        emit saveFailed(m_storage.lastError());
        return false;
    }
    if (result != m_macroList) {
        m_macroList = std::move(result);
        emit macroListChanged();
    }
    return true;
}

} // namespace pelmar
