#pragma once

#include <nlohmann/json.hpp>

#include <QVariant>

namespace pelmar {

// A JSON value as QML sees it: objects become QVariantMap, arrays
// QVariantList, null a QVariant holding nullptr.
QVariant jsonToVariant(const nlohmann::ordered_json &json);

} // namespace pelmar
