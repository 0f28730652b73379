#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace pelmar::systemfile {

// The small files of sysfs, /proc and /run that the access check and the udev
// rule's helper read. At most `limit` bytes; empty when it cannot be read.
QByteArray read(const QString &path, qint64 limit = 64 * 1024);

// KEY=VALUE lines, as in uevent files and logind's state files.
QHash<QString, QString> keyValues(const QByteArray &text);

} // namespace pelmar::systemfile
