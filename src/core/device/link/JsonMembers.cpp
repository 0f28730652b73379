/*
 * Reads single members of a JSON object into optional fields, and puts unrecognised members back
 * into an object being written. The number readers share one conversion, integerOf, so a value
 * counts as an integer by the same test whether it ends up as qint64, int or QVariant. Each reader
 * clears its output before the lookup, so nothing from an earlier read survives a failure.
 */
#include "device/link/JsonMembers.h"

#include <cmath>
#include <limits>

namespace pelmar::json {

namespace {

// Doubles hold every integer exactly up to here.
constexpr double exactIntegerLimit = 9007199254740992.0;

std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 12.0 passes and 12.5 is refused. The size limit also keeps the cast below within the
        // range of qint64.
        if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > exactIntegerLimit)
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_string()) {
        bool ok = false;
        // Surrounding blanks are dropped, so " 42 " gives 42; empty text, "12.5" and numbers too
        // large for qint64 leave ok false.
        const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

bool readInt(const Json &object, std::string_view name, std::optional<qint64> &out)
{
    out.reset();
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return true;
    out = integerOf(*it);
    // An empty `out` alone does not tell a missing member from an unreadable one; only the return
    // value does.
    return out.has_value();
}

bool readInt(const Json &object, std::string_view name, std::optional<int> &out)
{
    std::optional<qint64> wide;
    out.reset();
    if (!readInt(object, name, wide))
        return false;
    if (!wide)
        return true;
    // 3000000000 fits qint64 but not int, and is refused here rather than wrapped by the cast.
    if (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return false;
    out = int(*wide);
    return true;
}

bool readText(const Json &object, std::string_view name, std::optional<QString> &out)
{
    out.reset();
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

bool readTextOrNumber(const Json &object, std::string_view name, QVariant &out)
{
    out.clear();
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return true;
    if (it->is_string()) {
        out = QString::fromStdString(it->get<std::string>());
        return true;
    }
    // Booleans, arrays and objects end here.
    if (!it->is_number())
        return false;
    const std::optional<qint64> number = integerOf(*it);
    if (!number)
        return false;
    out = *number;
    return true;
}

void appendUnknownMembers(Json &object, const Json &unknown)
{
    if (!unknown.is_object())
        return;
    for (const auto &[name, value] : unknown.items()) {
        if (!object.contains(name))
            object[name] = value;
    }
}

} // namespace pelmar::json
