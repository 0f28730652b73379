#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace pelmar::json {

// Limits for JSON that comes from outside the program: files the user picks,
// stored entries, the simulated mouse's memory file. No record the program
// writes is nested more than a few levels, nor anywhere near this size.
struct ParseLimits
{
    int maxDepth = 64;
    qsizetype maxBytes = 4 * 1024 * 1024;
};

// The one way to parse outside JSON. The whole input must be exactly one JSON
// value with nothing but white space after it; nesting deeper than maxDepth
// or input larger than maxBytes is refused before anything is built, so a
// hostile document cannot exhaust the stack or memory. std::nullopt with
// *error (when given) saying why.
std::optional<nlohmann::ordered_json> parseBounded(const QByteArray &text, QString *error = nullptr,
                                         const ParseLimits &limits = {});

// How deep the arrays and objects of `text` nest, ignoring brackets inside
// strings; stops counting once `stopAbove` is exceeded.
int nestingDepth(const QByteArray &text, int stopAbove);

} // namespace pelmar::json
