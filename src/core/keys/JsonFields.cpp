/*
 * Reads single members out of JSON objects and reports how that went. Numbers pass through one
 * converter that accepts several JSON forms but only values that fit an int. The output argument
 * is written only on Read::Value, so a caller's default survives the other two results.
 */
#include "keys/JsonFields.h"

#include <cmath>
#include <limits>

namespace pelmar::jsonfields {

namespace {

std::optional<int> toInt(const nlohmann::ordered_json &value)
{
    constexpr auto min = std::numeric_limits<int>::min();
    constexpr auto max = std::numeric_limits<int>::max();
    // Asked first because is_number_integer() is also true for unsigned values, and a huge one
    // read as int64 could turn negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= std::uint64_t(max) ? std::optional<int>(int(number)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= min && number <= max ? std::optional<int>(int(number)) : std::nullopt;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 16.0 becomes 16 and 16.5 is refused. NaN fails the first test, and the range is checked
        // before the cast because converting an out-of-range double is undefined.
        if (std::trunc(number) != number || number < min || number > max)
            return std::nullopt;
        return int(number);
    }
    if (value.is_string()) {
        bool ok = false;
        // Base 10 only: " 16 " gives 16, while "0x10" and "" are refused.
        const int number = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Read readInt(const nlohmann::ordered_json &object, const char *name, int &out)
{
    const auto it = object.find(name);
    // An explicit JSON null counts as absent.
    if (it == object.end() || it->is_null())
        return Read::Absent;
    const auto number = toInt(*it);
    if (!number)
        return Read::Unusable;
    out = *number;
    return Read::Value;
}

Read readText(const nlohmann::ordered_json &object, const char *name, QString &out)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return Read::Absent;
    if (!it->is_string())
        return Read::Unusable;
    out = QString::fromStdString(it->get<std::string>());
    return Read::Value;
}

QString text(const nlohmann::ordered_json &object, const char *name)
{
    QString out;
    readText(object, name, out);
    return out;
}

} // namespace pelmar::jsonfields
