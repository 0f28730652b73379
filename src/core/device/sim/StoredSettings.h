#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <array>

namespace pelmar::sim {

// The settings block as the firmware interprets it, with the host's field
// names. Used by tests and tools to look into the simulated mouse's memory.
struct StoredSettings
{
    int light_mode = 0;
    int report_rate = 0; // index: the wire holds index + 1
    int dpi_index = 0;   // level: the wire holds level + 1
    int dpi_count = 0;
    std::array<int, 6> dpi_values {};
    int scroll_flag = 0;
    int lod_value = 0;
    int sensor_flag = 0;
    int key_respond = 0;
    int sleep_light = 0;
    int highspeed_mode = 0;
    int wakeup_flag = 0;

    // `block` holds data bytes [settingsBegin, settingsEnd).
    static StoredSettings decode(const QByteArray &block);
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const StoredSettings &, const StoredSettings &) = default;
};

} // namespace pelmar::sim
