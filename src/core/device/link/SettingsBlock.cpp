/*
 * Translates a MouseConfig into the settings-write frame, and a settings-read reply back into a
 * MouseConfig. Both directions work from one set of reply offsets, to which the writer adds one to
 * get the frame position. Encoding takes the values as they come, while decoding limits the DPI
 * values and keeps the active level from going below 0, so reading a block and writing it back can
 * change bytes that were out of range.
 */
#include "device/link/SettingsBlock.h"

#include "device/link/MouseProtocol.h"

#include <array>
#include <cmath>

namespace pelmar::settings {

namespace {

// Fields held in one byte as they are, with their reply offset. The frame
// offset is always one more (the report ID comes first).
struct PlainByteField
{
    MouseConfig::Field field;
    int replyByte;
};

// An entry here is enough for a field that needs no conversion: writeFrame and decodeReply both
// walk this table.
constexpr std::array<PlainByteField, 7> plainByteFields{{
    {&MouseConfig::light_mode, 9},
    {&MouseConfig::scroll_flag, 48},
    {&MouseConfig::lod_value, 49},
    {&MouseConfig::sensor_flag, 50},
    {&MouseConfig::key_respond, 51},
    {&MouseConfig::sleep_light, 52},
    {&MouseConfig::highspeed_mode, 53},
}};

constexpr int reportRateByte = 10;  // index + 1
constexpr int dpiCountByte = 11;
constexpr int dpiIndexByte = 12;    // level + 1
constexpr int dpiValuesByte = 13;   // six little-endian 16-bit values
constexpr int wakeupByte = 54;      // value in the high four bits
constexpr int wakeupShift = 4;
constexpr int blockEnd = 55;        // one past the last reply byte of the block
constexpr int frameOffset = 1;

// Bytes 13..15 all 0 or all 255: the mouse holds no settings.
bool holdsNoSettings(const QByteArray &reply)
{
    // The three bytes are level 1's value and the low byte of level 2's. A level 1 value in
    // 50..50000 can never be 0 or 65535, so it fails both tests: 800 is stored as 32, 3.
    auto all = [&reply](quint8 value) {
        for (int i = dpiValuesByte; i < dpiValuesByte + 3; ++i) {
            if (quint8(reply.at(i)) != value)
                return false;
        }
        return true;
    };
    return all(0x00) || all(0xFF);
}

} // namespace

MouseConfig builtinSettings()
{
    MouseConfig config;
    config.light_mode = 0;
    config.report_rate = 3;
    config.dpi_index = 2;
    config.dpi_flag = 6;
    config.dpi_count = 6;
    config.dpi1_value = 800;
    config.dpi2_value = 1600;
    config.dpi3_value = 2400;
    config.dpi4_value = 3200;
    config.dpi5_value = 5000;
    config.dpi6_value = 12000;
    config.scroll_flag = 0;
    config.lod_value = 1;
    config.sensor_flag = 53;
    config.key_respond = 8;
    config.sleep_light = 10;
    config.highspeed_mode = 0;
    config.wakeup_flag = 1;
    config.move_light_flag = 1;
    return config;
}

double validateDpiValue(double value)
{
    // Comparisons with not-a-number are false, so without its own test it would slip past both
    // limits and be returned.
    if (std::isnan(value) || value < minDpi)
        return minDpi;
    if (value > maxDpi)
        return maxDpi;
    return value;
}

QByteArray writeFrame(const MouseConfig &config)
{
    QByteArray frame(protocol::frameSize, '\0');
    for (std::size_t i = 0; i < protocol::settingsWriteHeader.size(); ++i)
        frame[qsizetype(i)] = char(protocol::settingsWriteHeader[i]);

    auto put = [&frame](int replyByte, const std::optional<int> &value, auto encode) {
        if (value)
            frame[replyByte + frameOffset] = char(encode(*value) & 0xFF);
    };
    auto asIs = [](int value) { return value; };

    for (const PlainByteField &plain : plainByteFields)
        put(plain.replyByte, config.*plain.field, asIs);
    put(reportRateByte, config.report_rate, [](int index) { return index + 1; });
    put(dpiCountByte, config.dpi_count, asIs);
    put(dpiIndexByte, config.dpi_index, [](int level) { return level + 1; });
    // Low byte first: 12000 (0x2EE0) in the sixth level puts 0xE0 in frame byte 24 and 0x2E in
    // byte 25.
    for (int level = 0; level < MouseConfig::dpiLevels; ++level) {
        const std::optional<int> &dpi = config.*MouseConfig::dpiValueFields[level];
        put(dpiValuesByte + 2 * level, dpi, asIs);
        put(dpiValuesByte + 2 * level + 1, dpi, [](int value) { return value >> 8; });
    }
    put(wakeupByte, config.wakeup_flag, [](int value) { return value << wakeupShift; });
    return frame;
}

std::optional<MouseConfig> decodeReply(const QByteArray &reply)
{
    // Has to come before the reads below, because QByteArray::at needs an index inside the array.
    if (reply.size() < blockEnd)
        return std::nullopt;
    // Tested before decoding, or a block of 255s would come out as report rate 254 with the DPI
    // levels at 50000.
    if (holdsNoSettings(reply))
        return builtinSettings();

    auto byteAt = [&reply](int i) { return int(quint8(reply.at(i))); };
    MouseConfig config;
    for (const PlainByteField &plain : plainByteFields)
        config.*plain.field = byteAt(plain.replyByte);
    config.report_rate = byteAt(reportRateByte) - 1;
    config.dpi_flag = byteAt(dpiCountByte);
    config.dpi_count = byteAt(dpiCountByte);
    // A byte of 0 gives level 0 rather than -1; writeFrame then sends it as 1.
    config.dpi_index = std::max(byteAt(dpiIndexByte) - 1, 0);
    for (int level = 0; level < MouseConfig::dpiLevels; ++level) {
        const int raw = byteAt(dpiValuesByte + 2 * level) | (byteAt(dpiValuesByte + 2 * level + 1) << 8);
        config.*MouseConfig::dpiValueFields[level] = int(validateDpiValue(raw));
    }
    config.wakeup_flag = (byteAt(wakeupByte) & 0xF0) >> wakeupShift;
    return config;
}

} // namespace pelmar::settings
