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

SimulatedMousePreset SimulatedMousePreset::full()
{
    // Not the cable product ID of its model, so it counts as on the receiver.
    return {QStringLiteral("full"), 0x3837, 0x418D, QStringLiteral("K8 V2 Pro 2.4G Wireless Mouse"),
            configurationInterface, QStringLiteral("1.0.3")};
}

SimulatedMousePreset SimulatedMousePreset::r4()
{
    return {QStringLiteral("r4"), 0xA8A5, 0x5A03, QStringLiteral("R4 2.4G Wireless Mouse"), configurationInterface,
            QStringLiteral("1.0.3")};
}

QList<SimulatedMousePreset> SimulatedMousePreset::all()
{
    return {cable(), dongle(), full(), r4()};
}

QStringList SimulatedMousePreset::names()
{
    QStringList list;
    for (const auto &preset : all())
        list.append(preset.name);
    return list;
}

std::optional<SimulatedMousePreset> SimulatedMousePreset::byName(const QString &name)
{
    for (const auto &preset : all()) {
        if (preset.name == name)
            return preset;
    }
    return std::nullopt;
}

} // namespace pelmar::sim
