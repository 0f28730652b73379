/*
 * Fills {{name}} markers in a text from a map of values. Each value passes through valueText(),
 * then through escapeHtml() if the caller asked for it, and is put between the untouched stretches
 * of the text.
 */
#include "i18n/Placeholders.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace pelmar::placeholders {

namespace {

// Handles NaN, the infinities and zero first; the rest gets the fewest digits that read back as
// the same number, so 2.50 gives "2.5" and 1e21 is written out in full.
QString numberText(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (number == 0)
        return QStringLiteral("0"); // also for -0
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    default:
        return value.toString();
    }
}

// Works in one pass over the original characters, so the "&" of an inserted entity is not escaped
// again: "a<b" gives "a&lt;b".
QString escapeHtml(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        case '"': escaped += QLatin1String("&quot;"); break;
        case '\'': escaped += QLatin1String("&#39;"); break;
        case '/': escaped += QLatin1String("&#x2F;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString fill(const QString &text, const QVariantMap &values, ValueEscaping escaping)
{
    // The lazy match ends a marker at the nearest "}}", which keeps two markers on one line apart.
    static const QRegularExpression marker(QStringLiteral("\\{\\{(.+?)\\}\\}"));

    QString result;
    qsizetype copiedUpTo = 0;
    auto matches = marker.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto value = values.constFind(match.captured(1).trimmed());
        // Skipping leaves copiedUpTo where it was, so the marker is copied as plain text later.
        // With count = 3, "{{ count }} of {{n}}" puts in "3", moves copiedUpTo to 11, skips n and
        // ends as "3 of {{n}}".
        if (value == values.constEnd() || !value->isValid())
            continue;
        QString inserted = valueText(*value);
        if (escaping == ValueEscaping::Html)
            inserted = escapeHtml(inserted);
        result += QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo);
        result += inserted;
        copiedUpTo = match.capturedEnd();
    }
    // A replaced marker ends past position 0, so 0 here means that nothing was replaced.
    if (copiedUpTo == 0)
        return text;
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

} // namespace pelmar::placeholders
