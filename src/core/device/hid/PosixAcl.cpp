/*
 * Converts a POSIX ACL between the kernel's byte layout, a list of entries and a readable line.
 * read() fetches the extended attribute and leaves the checking of its bytes to parse(), while
 * serialize() builds the same layout from a list. Numbers are little-endian in the attribute
 * whatever the host's byte order, so the fields go through Qt's endian helpers.
 */
#include "device/hid/PosixAcl.h"

#include <QFile>
#include <QtEndian>

#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace pelmar::posixacl {
namespace {

constexpr quint32 aclVersion = 2;
constexpr qsizetype headerSize = 4;
constexpr qsizetype entrySize = 8;
constexpr auto attributeName = "system.posix_acl_access";

QString permissionText(quint16 permissions)
{
    QString text;
    text += (permissions & 4) ? u'r' : u'-';
    text += (permissions & 2) ? u'w' : u'-';
    text += (permissions & 1) ? u'x' : u'-';
    return text;
}

} // namespace

std::optional<PosixAcl> parse(const QByteArray &attribute)
{
    // Only whole entries are accepted: 44 bytes are the header and five entries, 45 are refused.
    // The header alone passes and gives an empty list. This check also keeps the reads below
    // inside the array.
    if (attribute.size() < headerSize || (attribute.size() - headerSize) % entrySize != 0)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(attribute.constData());
    if (qFromLittleEndian<quint32>(bytes) != aclVersion)
        return std::nullopt;
    PosixAcl acl;
    for (qsizetype at = headerSize; at < attribute.size(); at += entrySize) {
        PosixAclEntry entry;
        entry.tag = qFromLittleEndian<quint16>(bytes + at);
        entry.permissions = qFromLittleEndian<quint16>(bytes + at + 2);
        // Only named entries carry an id; the others hold -1 there.
        if (entry.tag == PosixAclEntry::User || entry.tag == PosixAclEntry::Group)
            entry.id = qFromLittleEndian<quint32>(bytes + at + 4);
        acl.append(entry);
    }
    return acl;
}

QByteArray serialize(const PosixAcl &acl)
{
    QByteArray bytes(headerSize + acl.size() * entrySize, '\0');
    auto *out = reinterpret_cast<uchar *>(bytes.data());
    qToLittleEndian<quint32>(aclVersion, out);
    qsizetype at = headerSize;
    for (const PosixAclEntry &entry : acl) {
        const bool named = entry.tag == PosixAclEntry::User || entry.tag == PosixAclEntry::Group;
        qToLittleEndian<quint16>(entry.tag, out + at);
        qToLittleEndian<quint16>(entry.permissions, out + at + 2);
        // An id set on an unnamed entry is dropped here, and parse() brings it back as 0.
        qToLittleEndian<quint32>(named ? entry.id : 0xFFFFFFFFu, out + at + 4);
        at += entrySize;
    }
    return bytes;
}

QString toText(const PosixAcl &acl)
{
    QStringList parts;
    for (const PosixAclEntry &entry : acl) {
        QString qualifier;
        switch (entry.tag) {
        case PosixAclEntry::UserObj: qualifier = QStringLiteral("user:"); break;
        case PosixAclEntry::User: qualifier = QStringLiteral("user:%1").arg(entry.id); break;
        case PosixAclEntry::GroupObj: qualifier = QStringLiteral("group:"); break;
        case PosixAclEntry::Group: qualifier = QStringLiteral("group:%1").arg(entry.id); break;
        case PosixAclEntry::Mask: qualifier = QStringLiteral("mask:"); break;
        case PosixAclEntry::Other: qualifier = QStringLiteral("other:"); break;
        default: qualifier = QStringLiteral("tag%1:").arg(entry.tag); break;
        }
        // The unnamed qualifiers already end in a colon, so this one makes the double colon of
        // "user::rw-", while a named entry becomes "user:1000:rw-".
        parts << qualifier + u':' + permissionText(entry.permissions);
    }
    return parts.join(u',');
}

std::optional<PosixAcl> read(const QString &path)
{
#ifdef Q_OS_LINUX
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray buffer(4096, '\0');
    const ssize_t size = getxattr(encoded.constData(), attributeName, buffer.data(), size_t(buffer.size()));
    // A failed call gives -1, which covers a file without the attribute and one whose value
    // exceeds the buffer.
    if (size <= 0)
        return std::nullopt;
    // Needed before parsing: the full buffer has 4092 bytes after the header, not a multiple of 8,
    // and would be refused.
    buffer.truncate(size);
    return parse(buffer);
#else
    Q_UNUSED(path)
    return std::nullopt;
#endif
}

} // namespace pelmar::posixacl
