#pragma once

#include <QString>
#include <QVariantMap>

namespace pelmar::placeholders {

enum class ValueEscaping {
    Html, // values are HTML-escaped before insertion
    None, // values are inserted as they are
};

// Replaces every {{name}} marker of `text` that has a value under the trimmed
// name; markers without a value stay as written. Inserted values are not
// scanned again, so a value that looks like a marker stays literal.
QString fill(const QString &text, const QVariantMap &values, ValueEscaping escaping);

// The text of a value: numbers in plain decimal (no exponent, no trailing
// zeros), everything else as QVariant converts it.
QString valueText(const QVariant &value);

// Escapes & < > " ' and / so that a value cannot open markup.
QString escapeHtml(const QString &value);

} // namespace pelmar::placeholders
