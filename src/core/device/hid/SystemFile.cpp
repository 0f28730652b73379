/*
 * Reads small system files up to a size limit and splits their lines into key and value pairs.
 */
#include "device/hid/SystemFile.h"

#include <QFile>

namespace pelmar::systemfile {

QByteArray read(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(limit);
}

QHash<QString, QString> keyValues(const QByteArray &text)
{
    QHash<QString, QString> values;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // The first equals sign splits the line, so "A=b=c" gives "b=c" for A; a repeated key
        // keeps its last value.
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)).trimmed(), QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return values;
}

} // namespace pelmar::systemfile
