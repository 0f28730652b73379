#pragma once

#include <nlohmann/json.hpp>

#include <QVariant>

namespace pelmar {

// A JSON value as QML sees it: objects become QVariantMap, arrays
// QVariantList, null a QVariant holding nullptr.
QVariant jsonToVariant(const nlohmann::ordered_json &json);

// The other way, for what QML hands over (maps, lists, texts, numbers).
// Whole numbers that QML gives as doubles stay doubles; the record readers
// take them as integers.
nlohmann::ordered_json variantToJson(const QVariant &value);

} // namespace pelmar
