#include "settings/StatusIndicators.h"

namespace pelmar {

namespace {

struct BatteryLevel
{
    int atMost; // percent
    const char *icon;
    const char *lessThan; // value of {{val}}
};

// The first level the battery does not exceed decides; above the last one the
// charge is sufficient. A level of 0 (not reported yet) shows the lowest row.
constexpr BatteryLevel batteryLevels[] = {
    {5, "/svgs/battery_5.svg", "5%"},
    {25, "/svgs/battery_25.svg", "25%"},
    {50, "/svgs/battery_50.svg", "50%"},
    {75, "/svgs/battery_75.svg", "75%"},
};

const IndicatorState charging{QStringLiteral("/svgs/battery_charge.svg"),
                              QStringLiteral("charging"), {}};
const IndicatorState sufficientCharge{QStringLiteral("/svgs/battery_100.svg"),
                                      QStringLiteral("sufficientCharge"), {}};
const IndicatorState wired{QStringLiteral("/svgs/mode_usb.svg"), QStringLiteral("wiredConnect"),
                           {}};
// Also shown before the session knows the mode (it starts as "USB").
const IndicatorState receiver{QStringLiteral("/svgs/mode_dongle.svg"),
                              QStringLiteral("2.4GConnect"), {}};

QVariantMap toVariant(const IndicatorState &state)
{
    return {
        {QStringLiteral("icon"), state.icon},
        {QStringLiteral("textKey"), state.textKey},
        {QStringLiteral("values"), state.values},
    };
}

} // namespace

IndicatorState StatusIndicators::battery(int battery, int chargeFlag, const QString &connectMode)
{
    if (chargeFlag == 1 || connectMode == wiredMode)
        return charging;
    for (const BatteryLevel &level : batteryLevels) {
        if (battery <= level.atMost) {
            return {QLatin1String(level.icon), QStringLiteral("lessThan"),
                    {{QStringLiteral("val"), QLatin1String(level.lessThan)}}};
        }
    }
    return sufficientCharge;
}

IndicatorState StatusIndicators::connectionMode(const QString &connectMode)
{
    return connectMode == wiredMode ? wired : receiver;
}

QVariantMap StatusIndicators::batteryIndicator(int battery, int chargeFlag,
                                               const QString &connectMode) const
{
    return toVariant(StatusIndicators::battery(battery, chargeFlag, connectMode));
}

QVariantMap StatusIndicators::connectionModeIndicator(const QString &connectMode) const
{
    return toVariant(connectionMode(connectMode));
}

} // namespace pelmar
