#include "device/sim/SimulatedMousePreset.h"

namespace pelmar::sim {
namespace {

// The configuration interface only; the pointer interface of a real mouse is
// of no interest to the program.
const QList<HidCollection> configurationInterface = {{0xFF01, 0x10}};

} // namespace

SimulatedMousePreset SimulatedMousePreset::cable()
{
    return {QStringLiteral("cable"), 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"),
            configurationInterface, QStringLiteral("1.0.3")};
}

SimulatedMousePreset SimulatedMousePreset::dongle()
{
    return {QStringLiteral("dongle"), 0xA8A5, 0x5A02, QStringLiteral("2.4G USB DONGLE Receiver"),
            configurationInterface, QStringLiteral("1.0.3")};
}

std::optional<SimulatedMousePreset> SimulatedMousePreset::byName(const QString &name)
{
    for (const auto &preset : {cable(), dongle()}) {
        if (preset.name == name)
            return preset;
    }
    return std::nullopt;
}

} // namespace pelmar::sim
