#pragma once

#include <QString>

namespace pelmar {

// `text` as one word of a POSIX shell command: 'text', with each ' inside
// written as '\''. For the commands the program shows for pasting.
QString shellQuoted(const QString &text);

} // namespace pelmar
