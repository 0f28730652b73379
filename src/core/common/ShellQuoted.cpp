/*
 * Single-quotes text for a shell: it's becomes 'it'\''s', empty text ''.
 */
#include "common/ShellQuoted.h"

namespace pelmar {

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace pelmar
