#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace pelmar {

// The mouse's settings block as the program carries it: read whole, written
// whole, kept in profiles. A field may be absent (a stored record that lacks
// it, or `move_light_flag` of a block read from the mouse); an absent field is
// written to the mouse as 0 and left out of the JSON. Members written by other
// versions are carried along untouched.
struct MouseConfig
{
    std::optional<int> light_mode;
    std::optional<int> report_rate;    // 0..3 for 125, 250, 500, 1000 Hz
    std::optional<int> dpi_index;      // active level, 0-based
    std::optional<int> dpi_flag;       // level count as read; never sent
    std::optional<int> dpi_count;      // levels in use, 1..6
    std::optional<int> dpi1_value;
    std::optional<int> dpi2_value;
    std::optional<int> dpi3_value;
    std::optional<int> dpi4_value;
    std::optional<int> dpi5_value;
    std::optional<int> dpi6_value;
    std::optional<int> scroll_flag;    // 0 forward, 1 reverse
    std::optional<int> lod_value;      // lift-off distance in mm
    std::optional<int> sensor_flag;    // bit set of sensor options
    std::optional<int> key_respond;
    std::optional<int> sleep_light;    // minutes, 0 = never
    std::optional<int> highspeed_mode; // bit 0 = on
    std::optional<int> wakeup_flag;    // 0 by a click, 1 by movement
    std::optional<int> move_light_flag;
    nlohmann::ordered_json unknownMembers = nlohmann::ordered_json::object();

    using Field = std::optional<int> MouseConfig::*;
    struct NamedField
    {
        std::string_view name;
        Field field;
    };
    // Every field, in stored order.
    static const std::array<NamedField, 19> fields;
    static constexpr int dpiLevels = 6;
    // dpi1_value .. dpi6_value.
    static const std::array<Field, dpiLevels> dpiValueFields;

    nlohmann::ordered_json toJson() const;
    // Nothing when `json` is not an object or a member holds a value its
    // field cannot take (numbers may also be given as decimal text).
    static std::optional<MouseConfig> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const MouseConfig &) const = default;
};

} // namespace pelmar
