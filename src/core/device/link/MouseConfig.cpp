/*
 * Converts the settings block to and from JSON by walking one table of names and member pointers.
 * Writing, reading and the test for unknown members all use that table, so they agree on which
 * fields exist.
 */
#include "device/link/MouseConfig.h"

#include "common/JsonFields.h"

#include <algorithm>

namespace pelmar {

// A field needs an entry here to be stored, read or merged by memory_merge::settings. The order is
// also the order in which toJson writes.
const std::array<MouseConfig::NamedField, 19> MouseConfig::fields{{
    {"light_mode", &MouseConfig::light_mode},
    {"report_rate", &MouseConfig::report_rate},
    {"dpi_index", &MouseConfig::dpi_index},
    {"dpi_flag", &MouseConfig::dpi_flag},
    {"dpi_count", &MouseConfig::dpi_count},
    {"dpi1_value", &MouseConfig::dpi1_value},
    {"dpi2_value", &MouseConfig::dpi2_value},
    {"dpi3_value", &MouseConfig::dpi3_value},
    {"dpi4_value", &MouseConfig::dpi4_value},
    {"dpi5_value", &MouseConfig::dpi5_value},
    {"dpi6_value", &MouseConfig::dpi6_value},
    {"scroll_flag", &MouseConfig::scroll_flag},
    {"lod_value", &MouseConfig::lod_value},
    {"sensor_flag", &MouseConfig::sensor_flag},
    {"key_respond", &MouseConfig::key_respond},
    {"sleep_light", &MouseConfig::sleep_light},
    {"highspeed_mode", &MouseConfig::highspeed_mode},
    {"wakeup_flag", &MouseConfig::wakeup_flag},
    {"move_light_flag", &MouseConfig::move_light_flag},
}};

// Indexed from 0, so level 1 is at index 0.
const std::array<MouseConfig::Field, MouseConfig::dpiLevels> MouseConfig::dpiValueFields{
    &MouseConfig::dpi1_value, &MouseConfig::dpi2_value, &MouseConfig::dpi3_value,
    &MouseConfig::dpi4_value, &MouseConfig::dpi5_value, &MouseConfig::dpi6_value,
};

nlohmann::ordered_json MouseConfig::toJson() const
{
    auto object = nlohmann::ordered_json::object();
    for (const NamedField &named : fields) {
        // Empty fields are left out, while a field holding 0 is written.
        if (const std::optional<int> &value = this->*named.field)
            object[std::string(named.name)] = *value;
    }
    json::appendUnknownMembers(object, unknownMembers);
    return object;
}

std::optional<MouseConfig> MouseConfig::fromJson(const nlohmann::ordered_json &object)
{
    if (!object.is_object())
        return std::nullopt;
    MouseConfig config;
    for (const NamedField &named : fields) {
        // One unreadable member refuses the whole block, and the fields read so far are discarded
        // with it.
        if (!json::readInt(object, named.name, config.*named.field))
            return std::nullopt;
    }
    config.unknownMembers = json::unknownMembersOf(object, [](std::string_view name) {
        return std::any_of(fields.begin(), fields.end(), [name](const NamedField &named) { return named.name == name; });
    });
    return config;
}

} // namespace pelmar
