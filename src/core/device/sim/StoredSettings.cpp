/*
 * Turns the raw settings block into plain integers, and those into JSON for display. decode()
 * undoes the wire's encodings but checks no ranges, so odd stored values stay visible in the
 * result.
 */
#include "device/sim/StoredSettings.h"

#include "device/sim/FirmwareProtocol.h"

namespace pelmar::sim {

StoredSettings StoredSettings::decode(const QByteArray &block)
{
    // Offsets are counted in the protocol's data bytes, while the block starts at settingsBegin,
    // hence the subtraction. The cast to quint8 keeps bytes above 127 from turning negative.
    auto at = [&block](int dataByte) { return int(quint8(block.at(dataByte - settingsBegin))); };
    StoredSettings s;
    s.light_mode = at(settings::lightMode);
    // A stored 3 is index 2; a stored 0 shows up as -1.
    s.report_rate = at(settings::reportRate) - 1;
    s.dpi_count = at(settings::dpiCount);
    s.dpi_index = at(settings::dpiIndex) - 1;
    for (int level = 0; level < settings::dpiLevels; ++level) {
        const int low = settings::dpiValues + 2 * level;
        // Low byte first: 0x20, 0x03 is 0x0320, or 800.
        s.dpi_values[level] = at(low) | (at(low + 1) << 8);
    }
    s.scroll_flag = at(settings::scrollFlag);
    s.lod_value = at(settings::lodValue);
    s.sensor_flag = at(settings::sensorFlag);
    s.key_respond = at(settings::keyRespond);
    s.sleep_light = at(settings::sleepLight);
    s.highspeed_mode = at(settings::highspeedMode);
    s.wakeup_flag = at(settings::wakeupFlag) >> settings::wakeupShift;
    return s;
}

nlohmann::ordered_json StoredSettings::toJson() const
{
    nlohmann::ordered_json json;
    json["light_mode"] = light_mode;
    json["report_rate"] = report_rate;
    json["dpi_index"] = dpi_index;
    json["dpi_count"] = dpi_count;
    // Keys count from 1, so level 0 becomes "dpi1_value".
    for (int level = 0; level < settings::dpiLevels; ++level)
        json["dpi" + std::to_string(level + 1) + "_value"] = dpi_values[level];
    json["scroll_flag"] = scroll_flag;
    json["lod_value"] = lod_value;
    json["sensor_flag"] = sensor_flag;
    json["key_respond"] = key_respond;
    json["sleep_light"] = sleep_light;
    json["highspeed_mode"] = highspeed_mode;
    json["wakeup_flag"] = wakeup_flag;
    return json;
}

} // namespace pelmar::sim
