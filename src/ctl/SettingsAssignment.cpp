/*
 * Turns FIELD=VALUE arguments into checked assignments, then applies them to a mouse configuration
 * as a separate step. Parsing looks a name up in writableFields for its range and in
 * MouseConfig::fields for the member it sets, and stops at the first bad argument before any
 * configuration is touched. Applying writes through the stored member pointers and then checks the
 * one rule that spans two fields, dpi_index against dpi_count.
 */
#include "SettingsAssignment.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pelmar::ctl {
namespace {

struct FieldRange
{
    std::string_view name;
    int min;
    int max;
};

// The fields that reach the mouse, with the values each can take. DPI values
// are limited as reading the block limits them, so what is written reads back
// unchanged; the others are bytes, or smaller where the field has fewer values.
constexpr std::array<FieldRange, 17> writableFields {{
    {"light_mode", 0, 255},
    {"report_rate", 0, 3},
    {"dpi_index", 0, 5},
    {"dpi_count", 1, 6},
    {"dpi1_value", 50, 50000},
    {"dpi2_value", 50, 50000},
    {"dpi3_value", 50, 50000},
    {"dpi4_value", 50, 50000},
    {"dpi5_value", 50, 50000},
    {"dpi6_value", 50, 50000},
    {"scroll_flag", 0, 255},
    {"lod_value", 0, 255},
    {"sensor_flag", 0, 255},
    {"key_respond", 0, 255},
    {"sleep_light", 0, 255},
    {"highspeed_mode", 0, 255},
    {"wakeup_flag", 0, 15},
}};

// Gives nullptr for a name not in MouseConfig::fields, which lets parsing tell a known field that
// cannot be written from an unknown one. A name in writableFields must be in that list too,
// because applying uses the pointer without a null test.
MouseConfig::Field fieldNamed(std::string_view name)
{
    for (const auto &named : MouseConfig::fields) {
        if (named.name == name)
            return named.field;
    }
    return nullptr;
}

} // namespace

std::optional<QList<SettingsAssignment>> parseSettingsAssignments(const QStringList &arguments, QString *error)
{
    if (arguments.isEmpty()) {
        *error = QStringLiteral("set needs at least one FIELD=VALUE");
        return std::nullopt;
    }
    QList<SettingsAssignment> assignments;
    for (const QString &argument : arguments) {
        const qsizetype equals = argument.indexOf(u'=');
        // Covers a missing sign (-1) and an empty name (0). The first sign splits the argument, so
        // "dpi_index=2=3" has the value "2=3", which fails as a number below.
        if (equals <= 0) {
            *error = QStringLiteral("\"%1\" is not FIELD=VALUE").arg(argument);
            return std::nullopt;
        }
        const QString name = argument.left(equals);
        const std::string key = name.toStdString();
        const auto range = std::find_if(writableFields.begin(), writableFields.end(),
                                        [&key](const FieldRange &r) { return r.name == key; });
        if (range == writableFields.end()) {
            *error = fieldNamed(key) ? QStringLiteral("field \"%1\" is not stored on the mouse").arg(name)
                                     : QStringLiteral("unknown field \"%1\"").arg(name);
            return std::nullopt;
        }
        bool ok = false;
        const int value = argument.mid(equals + 1).toInt(&ok, 10);
        // An empty value fails the conversion. Both ends of the range are allowed: report_rate
        // takes 3 but not 4.
        if (!ok || value < range->min || value > range->max) {
            *error = QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                         .arg(name).arg(range->min).arg(range->max).arg(argument.mid(equals + 1));
            return std::nullopt;
        }
        // Refused before anything is written: which of the two values was
        // meant cannot be told, and checking the write would fail on one.
        const MouseConfig::Field field = fieldNamed(key);
        if (std::any_of(assignments.cbegin(), assignments.cend(),
                        [field](const SettingsAssignment &earlier) { return earlier.field == field; })) {
            *error = QStringLiteral("field \"%1\" is given more than once").arg(name);
            return std::nullopt;
        }
        assignments.append({name, field, value});
    }
    return assignments;
}

// The check runs after the last assignment, so dpi_index=4 and dpi_count=5 pass in either order.
// When an error is returned, `config` already holds the new values.
QString applySettingsAssignments(MouseConfig &config, const QList<SettingsAssignment> &assignments)
{
    bool levelsChanged = false;
    for (const SettingsAssignment &assignment : assignments) {
        config.*(assignment.field) = assignment.value;
        levelsChanged |= assignment.field == &MouseConfig::dpi_index || assignment.field == &MouseConfig::dpi_count;
    }
    if (!levelsChanged)
        return {};
    const int count = config.dpi_count.value_or(0);
    const int index = config.dpi_index.value_or(0);
    // Levels count from 0: with dpi_count 3, index 2 passes and 3 fails. Without a dpi_count the
    // count is 0, so even index 0 is refused.
    if (index >= count) {
        return QStringLiteral("dpi_index %1 is not one of the %2 DPI levels in use (dpi_count)")
            .arg(index).arg(count);
    }
    return {};
}

} // namespace pelmar::ctl
