#pragma once

#include "device/hid/HidBackend.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelmar::sim {

// How a simulated mouse presents itself on the bus: on its cable, or through
// its 2.4 GHz receiver.
struct SimulatedMousePreset
{
    QString name; // "cable" or "dongle"; names the memory file
    int vendorId = 0;
    int productId = 0;
    QString productName;
    QList<HidCollection> collections;
    QString firmwareVersion; // of a new mouse

    static SimulatedMousePreset cable();
    static SimulatedMousePreset dongle();
    // The preset called `name`, or std::nullopt.
    static std::optional<SimulatedMousePreset> byName(const QString &name);
};

} // namespace pelmar::sim
