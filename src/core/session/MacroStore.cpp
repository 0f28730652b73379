#include "session/MacroStore.h"

#include "session/StoredJsonList.h"

#include <algorithm>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

bool isMacroList(const Json &list)
{
    return std::all_of(list.begin(), list.end(), [](const Json &record) { return MacroRecord::fromJson(record).has_value(); });
}

} // namespace

MacroStore::MacroStore(KeyValueStore &storage, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
{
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
    const std::optional<Json> stored = StoredJsonList(m_storage, storageKey()).load(isMacroList);
    if (!stored)
        return {};
    QList<MacroRecord> macros;
    for (const Json &record : *stored)
        macros.append(*MacroRecord::fromJson(record));
    // Loading is not a change: the entry already holds this list.
    m_macroList = macros;
    emit macroListChanged();
    return macros;
}

void MacroStore::setMacroList(const QList<MacroRecord> &macros)
{
    replace(macros);
}

void MacroStore::setMacroList(const std::function<QList<MacroRecord>(const QList<MacroRecord> &)> &change)
{
    replace(change(m_macroList));
}

QList<MacroRecord> MacroStore::changeMacro(int index, const MacroRecord &macro)
{
    if (index < 0 || index >= m_macroList.size())
        return m_macroList;
    QList<MacroRecord> macros = m_macroList;
    macros[index] = macro;
    replace(macros);
    return macros;
}

void MacroStore::deleteMacro(int index)
{
    if (index < 0 || index >= m_macroList.size())
        return;
    QList<MacroRecord> macros = m_macroList;
    macros.removeAt(index);
    replace(std::move(macros));
}

bool MacroStore::checkName(const QString &name) const
{
    return std::any_of(m_macroList.cbegin(), m_macroList.cend(), [&](const MacroRecord &m) { return m.name == name; });
}

void MacroStore::replace(QList<MacroRecord> macros)
{
    m_macroList = std::move(macros);
    save();
    emit macroListChanged();
}

void MacroStore::save() const
{
    if (m_macroList.isEmpty())
        return;
    Json list = Json::array();
    for (const MacroRecord &macro : m_macroList)
        list.push_back(macro.toJson());
    StoredJsonList(m_storage, storageKey()).save(list);
}

} // namespace pelmar
