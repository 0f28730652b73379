/*
 * Turns the bytes of an input report into one DeviceReport value, and names or prints such a
 * value. decodeDeviceReport() goes by the first two bytes, and for state changes by a kind byte as
 * well, then reads the fields. listenerName() and the debug operator visit the result with one
 * lambda per kind and no catch-all, so a type added to the variant does not compile until both
 * handle it. The functions share no state.
 */
#include "device/link/DeviceReport.h"

#include "device/link/MouseProtocol.h"

namespace pelmar {

namespace {

// Joins several lambdas into one visitor; without the using line a call would be ambiguous between
// the bases.
template<class... Visitors>
struct Overloaded : Visitors...
{
    using Visitors::operator()...;
};
template<class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

} // namespace

std::optional<DeviceReport> decodeDeviceReport(const QByteArray &data)
{
    // Fields are read only from reports long enough to hold them.
    auto byteAt = [&data](int i) -> std::optional<int> {
        if (i >= data.size())
            return std::nullopt;
        // Goes through quint8 so that a byte of 0xFF reads as 255, not as -1 where char is signed.
        return int(quint8(data.at(i)));
    };
    const std::optional<int> first = byteAt(0);
    const std::optional<int> second = byteAt(1);
    if (!first || !second)
        return std::nullopt;

    namespace report = protocol::report;
    if (*first == protocol::replyMarker && *second == report::stateChange) {
        const std::optional<int> kind = byteAt(report::stateKindByte);
        const std::optional<int> value = byteAt(report::stateValueByte);
        // An empty optional equals no value, so a report too short for the kind byte matches
        // neither branch.
        if (kind == report::stateKindDpiRate) {
            const std::optional<int> rate = byteAt(report::stateRateByte);
            // Both fields count from 1 in the report: bytes 3 and 4 give dpi 2 and reportRate 3,
            // which is 1000 Hz.
            if (value && rate)
                return StatusReport{*value - 1, *rate - 1};
        } else if (kind == report::stateKindLight && value) {
            return LightReport{*value};
        }
        return std::nullopt;
    }
    if (*first == protocol::replyMarker && *second == report::battery) {
        const std::optional<int> level = byteAt(report::batteryLevelByte);
        const std::optional<int> charging = byteAt(report::batteryChargingByte);
        if (level && charging)
            return BatteryReport{*level, *charging};
        return std::nullopt;
    }
    if (*first == protocol::replyMarker && *second == report::mouseStatus) {
        if (const std::optional<int> status = byteAt(report::mouseStatusByte))
            return MouseStatusReport{*status};
        return std::nullopt;
    }
    if (*first == report::matchFirst && *second == report::matchSecond)
        return MatchReport{};
    return std::nullopt;
}

QLatin1String listenerName(const DeviceReport &report)
{
    // The names are constants with static storage, so the returned view stays valid after `report`
    // is gone.
    return std::visit(Overloaded{
                          [](const StatusReport &) { return listener::statu; },
                          [](const LightReport &) { return listener::mouseLight; },
                          [](const BatteryReport &) { return listener::battery; },
                          [](const MouseStatusReport &) { return listener::mouseStatus; },
                          [](const MatchReport &) { return listener::match; },
                      },
                      report);
}

QDebug operator<<(QDebug debug, const DeviceReport &report)
{
    // Puts the caller's spacing and quoting settings back on return.
    QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    std::visit(Overloaded{
                   [&debug](const StatusReport &r) { debug << "{dpi: " << r.dpi << ", reportRate: " << r.reportRate << '}'; },
                   [&debug](const LightReport &r) { debug << "{light: " << r.light << '}'; },
                   [&debug](const BatteryReport &r) {
                       debug << "{battery: " << r.battery << ", charge_flag: " << r.charge_flag << '}';
                   },
                   [&debug](const MouseStatusReport &r) { debug << "{mouse_status: " << r.mouse_status << '}'; },
                   [&debug](const MatchReport &) { debug << "{}"; },
               },
               report);
    return debug;
}

} // namespace pelmar
