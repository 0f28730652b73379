#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelmar {

// Files the user names (an export file to read back in, a macro list, a place
// to export to). Only regular files are read or replaced: a device node, a
// FIFO or a folder is refused with a message instead of being read without
// end, blocking, or replaced by a regular file.
namespace userfile {

// Import and macro files are a few kilobytes; anything above this is not one.
constexpr qsizetype maxInputBytes = 1024 * 1024;

// The whole content of the regular file at `path`, or std::nullopt with
// *error. A file larger than maxBytes is refused without reading it whole.
std::optional<QByteArray> read(const QString &path, QString *error, qsizetype maxBytes = maxInputBytes);

// Writes `bytes` to `path` atomically (a new file renamed into place). `path`
// must name a regular file or nothing yet; false with *error otherwise.
bool write(const QString &path, const QByteArray &bytes, QString *error);

} // namespace userfile
} // namespace pelmar
