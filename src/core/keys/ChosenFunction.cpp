/*
 * Builds the name and four action numbers of a picked function, carries them through a drag as
 * JSON, and writes them onto a button record. The row constructors share one helper and differ
 * only in the name they pass in. toJson and fromJson are a pair, so the member names must stay the
 * same on both sides.
 */
#include "keys/ChosenFunction.h"

#include "common/JsonFields.h"

namespace pelmar {

namespace {

ChosenFunction withName(QString keyName, const KeyInfo &row)
{
    return ChosenFunction{std::move(keyName), row.type, row.code1, row.code2, row.code3};
}

// Accepts 0 to 255; 256 is refused, although `out` already holds it by then.
bool readByte(const nlohmann::ordered_json &json, const char *name, int &out)
{
    return json::readInt(json, name, out) == json::Read::Value && out >= 0 && out <= 255;
}

} // namespace

ChosenFunction ChosenFunction::fromSystemRow(const KeyInfo &row, const Translate &translate)
{
    return withName(translate(row.name), row);
}

ChosenFunction ChosenFunction::fromKeyboardRow(const KeyInfo &row)
{
    return withName(row.name, row);
}

ChosenFunction ChosenFunction::fromInstructionRow(const KeyInfo &row)
{
    return withName(row.name, row);
}

ChosenFunction ChosenFunction::fromMacro(const QString &macroName, int macroNumber, int macroType)
{
    // The position goes into code1 and the type into code3, where refreshMacroTypes later looks
    // for them.
    return ChosenFunction{macroName, ActionType::Macro, macroNumber, 0, macroType};
}

nlohmann::ordered_json ChosenFunction::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["type"] = type;
    json["keyName"] = keyName.toStdString();
    json["code1"] = code1;
    json["code2"] = code2;
    json["code3"] = code3;
    return json;
}

std::optional<ChosenFunction> ChosenFunction::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ChosenFunction chosen;
    // The chain stops at the first bad member and leaves `chosen` half filled, so it is returned
    // only when the whole chain held.
    const bool readable = readByte(json, "type", chosen.type)
        && json::readText(json, "keyName", chosen.keyName) == json::Read::Value
        && readByte(json, "code1", chosen.code1)
        && readByte(json, "code2", chosen.code2)
        && readByte(json, "code3", chosen.code3);
    if (!readable)
        return std::nullopt;
    return chosen;
}

ButtonAction assignFunction(const ButtonAction &current, const ChosenFunction &chosen)
{
    ButtonAction assigned = current;
    assigned.keyName = chosen.keyName;
    assigned.type = chosen.type;
    assigned.code1 = chosen.code1;
    assigned.code2 = chosen.code2;
    assigned.code3 = chosen.code3;
    return assigned;
}

} // namespace pelmar
