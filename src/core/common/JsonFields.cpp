/*
 * Reads members of JSON records without throwing on a wrong type. Each reader finds its member
 * with memberOf(), which makes missing and null the same, and whole numbers then go through
 * integerOf(). readWide() and readNarrow() report a Read result, and readOptional() turns such a
 * result into an optional plus a bool for the overloads that keep a missing member missing.
 */
#include "common/JsonFields.h"

#include <cmath>
#include <limits>

namespace pelmar::json {

namespace {

// Doubles hold every integer exactly up to here.
constexpr double exactIntegerLimit = 9007199254740992.0;

std::optional<qint64> integerOf(const Json &value, Fraction fraction = Fraction::Refuse)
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
        // NaN and the infinities must be refused before the cast below, which is undefined for
        // values qint64 cannot hold. The size limit keeps the result exact as well.
        if (!std::isfinite(number) || std::abs(number) > exactIntegerLimit)
            return std::nullopt;
        // 16.0 passes in both modes. 12.5 is refused by default and read as 12 with WholePart;
        // truncation goes towards zero, so -12.5 gives -12.
        if (std::trunc(number) != number && fraction == Fraction::Refuse)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    if (value.is_string()) {
        bool ok = false;
        // Text is read as base 10 after trimming, so " 16 " gives 16. The fraction mode has no
        // effect here: "12.5" is refused even with WholePart, as are empty text and numbers too
        // large for qint64.
        const qint64 number = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

// A value that is not an object has no members, so its fields count as absent and not as unusable.
// The pointer refers into the object and must not be kept past a change to it.
const Json *memberOf(const Json &object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The output is emptied first, so no old value survives: absent gives true and empty, unusable
// gives false and empty. The value is read into a local and moved over only on success.
template<typename Out, typename ReadOne>
bool readOptional(const Json &object, std::string_view name, std::optional<Out> &out, ReadOne readOne)
{
    out.reset();
    Out value{};
    switch (readOne(object, name, value)) {
    case Read::Absent:
        return true;
    case Read::Value:
        out = std::move(value);
        return true;
    case Read::Unusable:
        break;
    }
    return false;
}

Read readWide(const Json &object, std::string_view name, qint64 &out, Fraction fraction)
{
    const Json *member = memberOf(object, name);
    if (!member)
        return Read::Absent;
    const std::optional<qint64> number = integerOf(*member, fraction);
    if (!number)
        return Read::Unusable;
    out = *number;
    return Read::Value;
}

Read readNarrow(const Json &object, std::string_view name, int &out, Fraction fraction)
{
    qint64 wide = 0;
    const Read read = readWide(object, name, wide, fraction);
    if (read != Read::Value)
        return read;
    // The check runs on the wide number, before narrowing could wrap it. 3000000000 fits qint64
    // but not int, so it is unusable and the output stays untouched.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return Read::Unusable;
    out = int(wide);
    return Read::Value;
}

} // namespace

Read readInt(const Json &object, std::string_view name, qint64 &out)
{
    return readWide(object, name, out, Fraction::Refuse);
}

Read readInt(const Json &object, std::string_view name, int &out)
{
    return readNarrow(object, name, out, Fraction::Refuse);
}

Read readText(const Json &object, std::string_view name, QString &out)
{
    const Json *member = memberOf(object, name);
    if (!member)
        return Read::Absent;
    if (!member->is_string())
        return Read::Unusable;
    out = QString::fromStdString(member->get<std::string>());
    return Read::Value;
}

QString text(const Json &object, std::string_view name)
{
    QString out;
    // The result can be ignored because readText() leaves the output empty unless it finds text.
    readText(object, name, out);
    return out;
}

bool readInt(const Json &object, std::string_view name, std::optional<qint64> &out, Fraction fraction)
{
    return readOptional(object, name, out,
                        [fraction](const Json &o, std::string_view n, qint64 &v) { return readWide(o, n, v, fraction); });
}

bool readInt(const Json &object, std::string_view name, std::optional<int> &out, Fraction fraction)
{
    return readOptional(object, name, out,
                        [fraction](const Json &o, std::string_view n, int &v) { return readNarrow(o, n, v, fraction); });
}

bool readText(const Json &object, std::string_view name, std::optional<QString> &out)
{
    return readOptional(object, name, out,
                        [](const Json &o, std::string_view n, QString &v) { return readText(o, n, v); });
}

bool readTextOrNumber(const Json &object, std::string_view name, QVariant &out, Fraction fraction)
{
    // An absent member thus gives true with an invalid QVariant, which callers can tell from empty
    // text.
    out.clear();
    const Json *member = memberOf(object, name);
    if (!member)
        return true;
    // Text is tested first so that it is never converted: "16" stays a QString, while the number
    // 16 is stored as a qint64.
    if (member->is_string()) {
        out = QString::fromStdString(member->get<std::string>());
        return true;
    }
    if (!member->is_number())
        return false;
    const std::optional<qint64> number = integerOf(*member, fraction);
    if (!number)
        return false;
    out = *number;
    return true;
}

// Existing members win: {"a":1} with unknown {"a":2,"b":3} becomes {"a":1,"b":3}. New names go to
// the end in their own order, since the JSON type keeps insertion order. The target must be an
// object or null, because access by name throws on other types.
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
