/*
 * Replaces a product name that contains the receiver's text, matched case-sensitively, with that
 * text alone.
 */
#include "device/hid/ProductName.h"

namespace pelmar {

std::optional<QString> normalizeProductName(const std::optional<QString> &productName)
{
    static const QString dongle = QStringLiteral("USB DONGLE");
    if (productName && productName->contains(dongle))
        return dongle;
    return productName;
}

} // namespace pelmar
