#pragma once

#include <QByteArray>
#include <QDebug>
#include <QLatin1String>

#include <compare>

#include <functional>
#include <optional>
#include <variant>

namespace pelmar {

// Reports the mouse sends of its own accord, decoded. Field names are those
// the listeners know them by.
struct StatusReport     // DPI level or report rate changed on the mouse
{
    int dpi = 0;        // active DPI level, 0-based
    int reportRate = 0; // 0..3 for 125, 250, 500, 1000 Hz
    auto operator<=>(const StatusReport &) const = default;
};
struct LightReport
{
    int light = 0;
    auto operator<=>(const LightReport &) const = default;
};
struct BatteryReport
{
    int battery = 0;     // percent
    int charge_flag = 0; // 1 while charging
    auto operator<=>(const BatteryReport &) const = default;
};
struct MouseStatusReport
{
    int mouse_status = 0; // non-zero: the mouse is online
    auto operator<=>(const MouseStatusReport &) const = default;
};
struct MatchReport // carries nothing
{
    auto operator<=>(const MatchReport &) const = default;
};

using DeviceReport = std::variant<StatusReport, LightReport, BatteryReport, MouseStatusReport, MatchReport>;

// The listener names, one per kind of report.
namespace listener {
inline constexpr QLatin1String statu("statu");
inline constexpr QLatin1String mouseLight("mouse_light");
inline constexpr QLatin1String battery("battery");
inline constexpr QLatin1String mouseStatus("mouse_status");
inline constexpr QLatin1String match("match");
} // namespace listener

// One receiver of one kind of report. Of several listeners with the same name
// only the first in the list is called.
struct DeviceListener
{
    QString name;
    std::function<void(const DeviceReport &report)> fb;
};

// The report in `data` (input report data, no report ID); nothing when it is
// none of the known reports or too short to hold its fields.
std::optional<DeviceReport> decodeDeviceReport(const QByteArray &data);

// The name of the listeners that receive `report`.
QLatin1String listenerName(const DeviceReport &report);

QDebug operator<<(QDebug debug, const DeviceReport &report);

} // namespace pelmar
