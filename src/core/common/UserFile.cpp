#include "common/UserFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace pelmar::userfile {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Why `info` (which exists) is no file to read or replace, or empty.
QString notRegular(const QFileInfo &info)
{
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    return {};
}

} // namespace

std::optional<QByteArray> read(const QString &path, QString *error, qsizetype maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        setError(error, QStringLiteral("no such file"));
        return std::nullopt;
    }
    // Checked before opening: opening a FIFO for reading blocks until a
    // writer comes, and a device such as /dev/zero never ends.
    if (const QString why = notRegular(info); !why.isEmpty()) {
        setError(error, why);
        return std::nullopt;
    }
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(maxBytes);
    if (info.size() > maxBytes) {
        setError(error, tooLarge);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    // The file may have grown since it was looked at (or be one of those
    // that report no size): read up to one byte more than allowed to tell.
    // In chunks, so a small file costs a small buffer and not the whole
    // limit up front.
    constexpr qsizetype chunkBytes = 64 * 1024;
    QByteArray bytes;
    bytes.reserve(std::min(info.size(), maxBytes) + 1);
    while (bytes.size() <= maxBytes) {
        const QByteArray chunk = file.read(std::min(chunkBytes, maxBytes + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError) {
            setError(error, file.errorString());
            return std::nullopt;
        }
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > maxBytes) {
        setError(error, tooLarge);
        return std::nullopt;
    }
    return bytes;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (const QString why = notRegular(info); !why.isEmpty()) {
            setError(error, why);
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace pelmar::userfile
