/*
 * Parses the text of a desktop entry into a table of keys and values and answers queries from it.
 * parse() removes the escapes that apply to values in general; execProgram() then takes the
 * quoting of the command line off the already unescaped Exec value. The two layers have to come
 * off in that order. A missing key reads as an empty string, the same as a key with no value.
 */
#include "focus/DesktopEntry.h"

#include <QFileInfo>
#include <QStringList>

namespace pelmar {

namespace {

// \s \n \t \r and \\ in values.
QString unescaped(const QString &value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept; reading on would pass the
        // end of the string.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': result.append(QLatin1Char(' ')); break;
        case 'n': result.append(QLatin1Char('\n')); break;
        case 't': result.append(QLatin1Char('\t')); break;
        case 'r': result.append(QLatin1Char('\r')); break;
        default: result.append(next); break; // "\\" and the Exec quoting's own escapes
        }
    }
    return result;
}

// The first word of an Exec= command line, with its quotes taken off.
QString firstWord(const QString &command, qsizetype &position)
{
    // `position` is left just behind the word, so the next call continues with the following one.
    // At the end of the command the result is empty.
    while (position < command.size() && command.at(position).isSpace())
        ++position;
    QString word;
    bool quoted = false;
    for (; position < command.size(); ++position) {
        const QChar c = command.at(position);
        // Quotes only switch the mode and are not copied: "/opt/my app/run" in quotes comes out as
        // one word with its space. A backslash escapes only inside quotes.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('\\') && quoted && position + 1 < command.size()) {
            word.append(command.at(++position));
        } else if (c.isSpace() && !quoted) {
            break;
        } else {
            word.append(c);
        }
    }
    return word;
}

} // namespace

DesktopEntry DesktopEntry::parse(const QByteArray &content)
{
    DesktopEntry entry;
    bool inEntryGroup = false;
    for (const QByteArray &rawLine : content.split('\n')) {
        // Trimming also removes the carriage return of files with CRLF line ends.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Another group, such as "[Desktop Action new]", switches collecting off, so its own
            // Name and Exec stay out of the table.
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // At 0 the key would be empty, at -1 the line has no "=".
        if (!inEntryGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The first of a repeated key counts.
        if (!entry.m_values.contains(key))
            entry.m_values.insert(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    return entry;
}

QString DesktopEntry::localized(const QString &key, const QString &language) const
{
    QStringList keys;
    if (!language.isEmpty()) {
        keys << key + QLatin1Char('[') + language + QLatin1Char(']');
        const qsizetype underscore = language.indexOf(QLatin1Char('_'));
        if (underscore > 0)
            keys << key + QLatin1Char('[') + language.left(underscore) + QLatin1Char(']');
    }
    keys << key;
    for (const QString &candidate : keys) {
        // An empty translation is passed over like a missing one, so the plain key can still
        // supply the text.
        const QString text = m_values.value(candidate);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString DesktopEntry::execProgram() const
{
    const QString command = value(QStringLiteral("Exec"));
    qsizetype position = 0;
    QString word = firstWord(command, position);
    if (word == QLatin1String("env") || word.endsWith(QLatin1String("/env"))) {
        // "env LANG=C /usr/bin/viewer %F" skips "LANG=C" and stops at "/usr/bin/viewer", which
        // gives "viewer". If the command runs out, the empty word ends the loop as well.
        do
            word = firstWord(command, position);
        while (word.contains(QLatin1Char('=')) || word.startsWith(QLatin1Char('-')));
    }
    return QFileInfo(word).fileName();
}

} // namespace pelmar
