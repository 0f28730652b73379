/*
 * Checks outside text before parsing it, cheapest test first: size, NUL bytes, nesting, then the
 * parser itself. The nesting scan has to come before the parser, since its purpose is to refuse
 * deep input before any value is built. Failures return no value and a reason; on success the
 * error text is left as it was.
 */
#include "common/JsonParse.h"

#include <algorithm>

namespace pelmar::json {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

int nestingDepth(const QByteArray &text, int stopAbove)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets in strings do not count, and an escaped quote does not end one: [{"a":"]"}] has
        // depth 2.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            deepest = std::max(deepest, ++depth);
            // Ends the scan at the first level too many, so the result is at most one above the
            // limit.
            if (deepest > stopAbove)
                return deepest;
            break;
        case ']':
        case '}':
            // Stray closing brackets cannot take the depth below zero and hide later nesting;
            // whether brackets match is left to the parser.
            depth = std::max(0, depth - 1);
            break;
        default:
            break;
        }
    }
    return deepest;
}

std::optional<nlohmann::ordered_json> parseBounded(const QByteArray &text, QString *error, const ParseLimits &limits)
{
    if (text.size() > limits.maxBytes) {
        setError(error, QStringLiteral("larger than %1 bytes").arg(limits.maxBytes));
        return std::nullopt;
    }
    // The parser takes a NUL byte for the end of its input and would accept
    // whatever follows it; JSON text never holds one.
    if (text.contains('\0')) {
        setError(error, QStringLiteral("not valid JSON (it holds a NUL byte)"));
        return std::nullopt;
    }
    // With the default limit 64 levels pass and the 65th is refused.
    if (nestingDepth(text, limits.maxDepth) > limits.maxDepth) {
        setError(error, QStringLiteral("nested deeper than %1 levels").arg(limits.maxDepth));
        return std::nullopt;
    }
    // With exceptions off, a syntax error yields a discarded value, which is tested next.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(text.constBegin(), text.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        setError(error, QStringLiteral("not valid JSON"));
        return std::nullopt;
    }
    return value;
}

} // namespace pelmar::json
