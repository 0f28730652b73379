#pragma once

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// Reading the members of stored records. Each reader leaves `out` empty when
// the member is missing or null, and returns false when the member holds a
// value the field cannot take (the record is then unreadable).
namespace pelmar::json {

using Json = nlohmann::ordered_json;

// An integral number, a float without fraction, or decimal text.
bool readInt(const Json &object, std::string_view name, std::optional<qint64> &out);
bool readInt(const Json &object, std::string_view name, std::optional<int> &out);
bool readText(const Json &object, std::string_view name, std::optional<QString> &out);
// Text or an integral number, kept as what it was (QString or qint64).
bool readTextOrNumber(const Json &object, std::string_view name, QVariant &out);

// The members of `object` whose names `isKnown` rejects.
template<typename IsKnown>
Json unknownMembersOf(const Json &object, IsKnown isKnown)
{
    Json unknown = Json::object();
    for (const auto &[name, value] : object.items()) {
        if (!isKnown(std::string_view(name)))
            unknown[name] = value;
    }
    return unknown;
}

// Appends `unknown` members to `object`, skipping names it already has.
void appendUnknownMembers(Json &object, const Json &unknown);

} // namespace pelmar::json
