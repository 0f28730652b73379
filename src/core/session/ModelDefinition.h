#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace pelmar {

struct CatalogueEntry;

// The content of one model definition file: button callout positions, DPI
// levels and range, and the model's factory buttons and settings.
using ModelDefinition = nlohmann::ordered_json;

// Loads the compiled-in definition named by entry.configFile. On failure it
// writes the console line and returns nothing with *error set.
std::optional<ModelDefinition> loadModelDefinition(const CatalogueEntry &entry, QString *error = nullptr);

} // namespace pelmar
