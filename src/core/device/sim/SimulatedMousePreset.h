#pragma once

#include "device/hid/HidBackend.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelmar::sim {

// How a simulated mouse presents itself on the bus: on its cable, or through
// its 2.4 GHz receiver; or as one of the other models, whose product names
// select their own screens (the full performance panel, the R4 buttons).
struct SimulatedMousePreset
{
    QString name; // "cable", "dongle", "full" or "r4"; names the memory file
    int vendorId = 0;
    int productId = 0;
    QString productName;
    QList<HidCollection> collections;
    QString firmwareVersion; // of a new mouse

    static SimulatedMousePreset cable();
    static SimulatedMousePreset dongle();
    // A model with the full performance panel, on its receiver.
    static SimulatedMousePreset full();
    // A model whose product name contains "R4", on its receiver.
    static SimulatedMousePreset r4();
    // Every preset, in the order the demo and the tools offer them.
    static QList<SimulatedMousePreset> all();
    static QStringList names();
    // The preset called `name`, or std::nullopt.
    static std::optional<SimulatedMousePreset> byName(const QString &name);
};

} // namespace pelmar::sim
