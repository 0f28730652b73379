#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Tolerant readers for members of JSON records that came from storage, files
// or drag data: a value is taken when it can hold what the member means and
// refused otherwise, so callers can tell "absent" from "unusable".
namespace pelmar::jsonfields {

enum class Read { Absent, Value, Unusable };

// Whole numbers, given as JSON numbers or as decimal text ("16").
Read readInt(const nlohmann::ordered_json &object, const char *name, int &out);
// Text members only; numbers are not turned into text.
Read readText(const nlohmann::ordered_json &object, const char *name, QString &out);

QString text(const nlohmann::ordered_json &object, const char *name);

} // namespace pelmar::jsonfields
