#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pelmar {

// A POSIX access ACL as the kernel keeps it in the "system.posix_acl_access"
// extended attribute. udev's uaccess tag gives the user at the seat access
// through a named-user entry here, so the mode bits alone do not tell.
struct PosixAclEntry
{
    enum Tag : quint16 {
        UserObj = 0x01,
        User = 0x02,
        GroupObj = 0x04,
        Group = 0x08,
        Mask = 0x10,
        Other = 0x20,
    };
    quint16 tag = 0;
    quint16 permissions = 0; // 4 read, 2 write, 1 execute
    quint32 id = 0;          // user or group id of User and Group entries

    friend bool operator==(const PosixAclEntry &, const PosixAclEntry &) = default;
};

using PosixAcl = QList<PosixAclEntry>;

namespace posixacl {

// The attribute's bytes; std::nullopt when they are not a version-2 ACL.
std::optional<PosixAcl> parse(const QByteArray &attribute);
QByteArray serialize(const PosixAcl &acl);
// The entries in the short text form of getfacl -c, comma-separated:
// "user::rw-,user:1000:rw-,group::---,mask::rw-,other::---".
QString toText(const PosixAcl &acl);
// The ACL of the file at `path`; std::nullopt when it has none (mode bits only).
std::optional<PosixAcl> read(const QString &path);

} // namespace posixacl
} // namespace pelmar
