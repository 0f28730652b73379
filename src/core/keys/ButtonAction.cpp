/*
 * Converts button actions and whole button tables to and from JSON. Reading sorts the members of a
 * record into the known fields and unknownMembers, and writing puts both back, so a round trip
 * keeps members this code does not know. One list of known names decides the split in both
 * directions.
 */
#include "keys/ButtonAction.h"

#include "common/JsonFields.h"

#include <array>
#include <string_view>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// Has to match the names used in toJson() and fromJson(). A field missing here would also be
// collected as unknown when read.
constexpr std::array<std::string_view, 8> knownMembers{
    "index", "keyValue", "keyName", "lang", "type", "code1", "code2", "code3",
};

bool isKnownMember(const std::string &name)
{
    for (std::string_view known : knownMembers) {
        if (name == known)
            return true;
    }
    return false;
}

// Any result other than Unusable counts as success, so an absent member does not make the record
// unreadable.
bool readInt(const Json &object, const char *name, int &out)
{
    return json::readInt(object, name, out) != json::Read::Unusable;
}

bool readText(const Json &object, const char *name, QString &out)
{
    return json::readText(object, name, out) != json::Read::Unusable;
}

} // namespace

// The assignments set the stored order, because ordered_json keeps members as inserted. Unknown
// members follow the known ones: {"x":1,"index":0} is written back with index first and x last.
Json ButtonAction::toJson() const
{
    Json json = Json::object();
    json["index"] = index;
    json["keyValue"] = keyValue;
    json["keyName"] = keyName.toStdString();
    json["lang"] = lang.toStdString();
    json["type"] = type;
    json["code1"] = code1;
    json["code2"] = code2;
    json["code3"] = code3;
    for (const auto &[name, value] : unknownMembers.items()) {
        // Keeps an entry of unknownMembers that bears a known name from overwriting the field
        // written above.
        if (!isKnownMember(name))
            json[name] = value;
    }
    return json;
}

std::optional<ButtonAction> ButtonAction::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ButtonAction action;
    // Stops at the first unusable member; the partly filled action is then dropped.
    const bool readable = readInt(json, "index", action.index)
        && readInt(json, "keyValue", action.keyValue)
        && readText(json, "keyName", action.keyName)
        && readText(json, "lang", action.lang)
        && readInt(json, "type", action.type)
        && readInt(json, "code1", action.code1)
        && readInt(json, "code2", action.code2)
        && readInt(json, "code3", action.code3);
    if (!readable)
        return std::nullopt;
    for (const auto &[name, value] : json.items()) {
        if (!isKnownMember(name))
            action.unknownMembers[name] = value;
    }
    return action;
}

Json buttonTableToJson(const ButtonTable &table)
{
    Json json = Json::array();
    for (const ButtonAction &action : table)
        json.push_back(action.toJson());
    return json;
}

// All or nothing: one unreadable record rejects the whole table, so no shortened table is
// returned. An empty array is valid and gives an empty table.
std::optional<ButtonTable> buttonTableFromJson(const Json &json)
{
    if (!json.is_array())
        return std::nullopt;
    ButtonTable table;
    table.reserve(qsizetype(json.size()));
    for (const Json &record : json) {
        auto action = ButtonAction::fromJson(record);
        if (!action)
            return std::nullopt;
        table.append(std::move(*action));
    }
    return table;
}

} // namespace pelmar
