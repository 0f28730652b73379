#pragma once

#include <QString>

#include <optional>

namespace pelmar {

// Every receiver reports a product name with "USB DONGLE" somewhere in it, with
// varying text around it; all of them go by exactly "USB DONGLE" so that stored
// profiles and macros follow the receiver whatever it calls itself. Other names
// stay as they are, and an absent name stays absent.
std::optional<QString> normalizeProductName(const std::optional<QString> &productName);

} // namespace pelmar
