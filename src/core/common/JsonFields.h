#pragma once

#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// Tolerant readers for the members of JSON records that came from storage,
// files or drag data. A value is taken when it can hold what the member means
// and refused otherwise, so callers can tell "absent" from "unusable"; a null
// member counts as absent.
namespace pelmar::json {

using Json = nlohmann::ordered_json;

enum class Read { Absent, Value, Unusable };

// Whether a number with a fraction is refused or read as its whole part (for
// records where the field means a count and another writer may have left a
// fraction, such as a macro delay of 12.5 ms).
enum class Fraction { Refuse, WholePart };

// Whole numbers: JSON integers, floats without a fraction, or decimal text
// ("16"). `out` is changed only when the result is Read::Value.
Read readInt(const Json &object, std::string_view name, qint64 &out);
Read readInt(const Json &object, std::string_view name, int &out);
// Text members only; numbers are not turned into text.
Read readText(const Json &object, std::string_view name, QString &out);
// The text of a member, or empty when it is absent or not text.
QString text(const Json &object, std::string_view name);

// The same readers for records where a missing member stays missing: `out` is
// empty when the member is absent or null, and false means the member holds a
// value the field cannot take (the record is then unreadable).
bool readInt(const Json &object, std::string_view name, std::optional<qint64> &out,
             Fraction fraction = Fraction::Refuse);
bool readInt(const Json &object, std::string_view name, std::optional<int> &out,
             Fraction fraction = Fraction::Refuse);
bool readText(const Json &object, std::string_view name, std::optional<QString> &out);
// Text or a whole number, kept as what it was (QString or qint64).
bool readTextOrNumber(const Json &object, std::string_view name, QVariant &out,
                      Fraction fraction = Fraction::Refuse);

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
