/*
 * Converts macros between their JSON form and the structs, and finds negative delays. Reading goes
 * from the list through each macro to its actions, and one unreadable entry at any depth makes the
 * whole list unreadable, so a caller does not get a list with gaps. Members outside the two name
 * tables are set aside on reading and appended again on writing.
 */
#include "device/link/MacroRecord.h"

#include "common/JsonFields.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// These names have to match what fromJson reads and toJson writes: a field missing here would also
// be carried along in unknownMembers.
constexpr std::array<std::string_view, 5> actionMembers{"id", "type", "webCode", "action", "delay"};
constexpr std::array<std::string_view, 3> macroMembers{"name", "type", "actions"};

template<std::size_t N>
auto isOneOf(const std::array<std::string_view, N> &names)
{
    // The lambda refers to the array instead of copying it, so the array must outlive it. The
    // constants above do; a temporary would not.
    return [&names](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
}

} // namespace

QString MacroAction::webCodeText() const
{
    return webCode.isValid() ? webCode.toString() : QString();
}

Json MacroAction::toJson() const
{
    Json object = Json::object();
    object["id"] = id.toStdString();
    object["type"] = type;
    // Text is tested first because toLongLong would turn "1" into a number and "KeyA" into 0. An
    // invalid webCode writes no member.
    if (webCode.typeId() == QMetaType::QString)
        object["webCode"] = webCode.toString().toStdString();
    else if (webCode.isValid())
        object["webCode"] = webCode.toLongLong();
    object["action"] = action.toStdString();
    // A delay of 0 is written; only an absent one is left out, so the two stay distinct when read
    // back.
    if (delay)
        object["delay"] = *delay;
    json::appendUnknownMembers(object, unknownMembers);
    return object;
}

std::optional<MacroAction> MacroAction::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    MacroAction result;
    std::optional<QString> id;
    std::optional<int> type;
    std::optional<QString> action;
    // Counts with a fraction (a delay of 12.5 written by hand or by another
    // version) mean their whole part; refusing them would lose the macro.
    constexpr auto wholePart = json::Fraction::WholePart;
    // webCode and delay can be empty themselves and are read straight into the result. The other
    // three go through optionals and get their defaults below.
    const bool readable = json::readText(object, "id", id) && json::readInt(object, "type", type, wholePart)
        && json::readTextOrNumber(object, "webCode", result.webCode, wholePart)
        && json::readText(object, "action", action) && json::readInt(object, "delay", result.delay, wholePart);
    if (!readable)
        return std::nullopt;
    result.id = id.value_or(QString());
    // A missing type becomes 0, not the struct's default Key. 0 matches no Type value, so
    // compileMacro skips such an action.
    result.type = type.value_or(0);
    result.action = action.value_or(QString());
    result.unknownMembers = json::unknownMembersOf(object, isOneOf(actionMembers));
    return result;
}

Json MacroRecord::toJson() const
{
    Json object = Json::object();
    object["name"] = name.toStdString();
    object["type"] = type;
    Json list = Json::array();
    for (const MacroAction &action : actions)
        list.push_back(action.toJson());
    object["actions"] = std::move(list);
    json::appendUnknownMembers(object, unknownMembers);
    return object;
}

std::optional<MacroRecord> MacroRecord::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    MacroRecord result;
    std::optional<QString> name;
    std::optional<int> type;
    if (!json::readText(object, "name", name) || !json::readInt(object, "type", type, json::Fraction::WholePart))
        return std::nullopt;
    result.name = name.value_or(QString());
    result.type = type.value_or(0);
    // A missing or null list gives a macro without actions; any other value that is not an array
    // makes the macro unreadable.
    if (const auto it = object.find("actions"); it != object.end() && !it->is_null()) {
        if (!it->is_array())
            return std::nullopt;
        for (const Json &entry : *it) {
            std::optional<MacroAction> action = MacroAction::fromJson(entry);
            if (!action)
                return std::nullopt;
            result.actions.append(std::move(*action));
        }
    }
    result.unknownMembers = json::unknownMembersOf(object, isOneOf(macroMembers));
    return result;
}

Json macroListToJson(const MacroList &macros)
{
    Json list = Json::array();
    for (const MacroRecord &macro : macros)
        list.push_back(macro.toJson());
    return list;
}

std::optional<QString> firstNegativeDelay(const MacroList &macros)
{
    // Delays are checked on actions of every type, and a missing one counts as 0. The first hit in
    // list order is reported.
    for (qsizetype m = 0; m < macros.size(); ++m) {
        const QList<MacroAction> &actions = macros.at(m).actions;
        for (qsizetype a = 0; a < actions.size(); ++a) {
            if (actions.at(a).delay.value_or(0) < 0)
                return QStringLiteral("macro %1 \"%2\", action %3").arg(m + 1).arg(macros.at(m).name).arg(a + 1);
        }
    }
    return std::nullopt;
}

std::optional<MacroList> macroListFromJson(const Json &json)
{
    if (!json.is_array())
        return std::nullopt;
    // An empty array gives an empty list, which is not the same as the empty optional of a
    // failure.
    MacroList macros;
    for (const Json &entry : json) {
        std::optional<MacroRecord> macro = MacroRecord::fromJson(entry);
        if (!macro)
            return std::nullopt;
        macros.append(std::move(*macro));
    }
    return macros;
}

} // namespace pelmar
