/*
 * Collects what decides whether the user can open the mouse's hidraw nodes: each node's owner,
 * mode, ACL and probe result, the udev rule with its helper, and the logind session. run() joins
 * these three parts, which don't depend on each other and read the system anew when called. Files
 * are looked up through under(), while the paths in the results stay without the root. The
 * constructor picks the probe: a real open on "/", otherwise a verdict computed by
 * permitsReadWrite().
 */
#include "device/hid/HidAccessCheck.h"

#include "device/hid/HidrawSysfsDevice.h"
#include "device/hid/SystemFile.h"
#include "device/hid/UdevRule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelmar {
namespace {

// Read and write bits of one rwx digit, together 6; execute plays no part in opening a node.
constexpr quint16 readWrite = 4 | 2;

QString hex4(int value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// hidraw0 … hidraw10 in number order.
bool nodeOrder(const QString &a, const QString &b)
{
    // A shorter name has the smaller number, so hidraw2 comes before hidraw10, which plain text
    // order would reverse.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

QList<quint32> numbers(const QString &text)
{
    // Words that are no unsigned 32-bit decimal number are dropped, so later values move up one
    // place; empty text gives an empty list.
    QList<quint32> values;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (ok)
            values.append(value);
    }
    return values;
}

} // namespace

UnixIdentity UnixIdentity::current()
{
    UnixIdentity identity;
#ifdef Q_OS_UNIX
    identity.uid = geteuid();
    identity.gids.append(getegid());
    // With size 0, getgroups() only returns the count. If the second call fails with -1, the loop
    // doesn't run and the primary group alone remains.
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        QList<gid_t> groups(count);
        const int got = getgroups(count, groups.data());
        for (int i = 0; i < got; ++i) {
            // The system may list the effective group among the supplementary ones too; it is kept
            // once, in first place.
            if (!identity.gids.contains(groups[i]))
                identity.gids.append(groups[i]);
        }
    }
#endif
    return identity;
}

std::optional<UnixIdentity> UnixIdentity::fromProcStatus(const QByteArray &status)
{
    QHash<QString, QString> fields;
    for (const QByteArray &line : status.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields.insert(QString::fromUtf8(line.left(colon)), QString::fromUtf8(line.mid(colon + 1)));
    }
    const QList<quint32> uids = numbers(fields.value(QStringLiteral("Uid")));
    const QList<quint32> gids = numbers(fields.value(QStringLiteral("Gid")));
    // These lines hold the real, effective, saved and filesystem ids in that order, so index 1 is
    // the effective one: "1000 0 0 0" gives uid 0. A missing "Groups" line is accepted, a missing
    // "Uid" or "Gid" line is not.
    if (uids.size() < 2 || gids.size() < 2)
        return std::nullopt;
    UnixIdentity identity;
    identity.uid = uids[1];
    identity.gids.append(gids[1]);
    for (quint32 gid : numbers(fields.value(QStringLiteral("Groups")))) {
        if (!identity.gids.contains(gid))
            identity.gids.append(gid);
    }
    return identity;
}

QString HidrawNodeAccess::modeText() const
{
    QString text;
#ifdef Q_OS_UNIX
    text += S_ISCHR(mode) ? u'c' : S_ISDIR(mode) ? u'd' : S_ISLNK(mode) ? u'l' : u'-';
#else
    text += u'-';
#endif
    static constexpr char letters[] = "rwxrwxrwx";
    // 0400 shifted right by 0 to 8 visits the bits from owner read to others' execute: mode 0660
    // gives "rw-rw----".
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400u >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QString HidrawNodeAccess::ownerName() const
{
#ifdef Q_OS_UNIX
    // The entry lies in storage that the next lookup may overwrite, so the name is copied out at
    // once.
    if (const passwd *entry = getpwuid(owner))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return QString::number(owner);
}

QString HidrawNodeAccess::groupName() const
{
#ifdef Q_OS_UNIX
    if (const struct group *entry = getgrgid(this->group))
        return QString::fromLocal8Bit(entry->gr_name);
#endif
    return QString::number(this->group);
}

QString HidrawNodeAccess::aclText() const
{
    return acl ? posixacl::toText(*acl) : QStringLiteral("none");
}

QString HidrawNodeAccess::permissionsText() const
{
    return QStringLiteral("%1 %2:%3, ACL %4").arg(modeText(), ownerName(), groupName(), aclText());
}

QString HidrawNodeAccess::deviceText() const
{
    const QString ids = QStringLiteral("%1:%2").arg(hex4(vendorId), hex4(productId));
    // Both values go into one arg() call, so a product name that itself contains "%2" is not
    // expanded again.
    return productName.isEmpty() ? ids : QStringLiteral("%1 (%2)").arg(productName, ids);
}

QList<HidrawNodeAccess> HidAccessReport::denied() const
{
    // Missing and Failed nodes are left out: they did not fail for lack of permission.
    QList<HidrawNodeAccess> result;
    std::copy_if(nodes.cbegin(), nodes.cend(), std::back_inserter(result),
                 [](const HidrawNodeAccess &node) { return node.access == HidrawNodeAccess::Access::Denied; });
    return result;
}

// cleanPath() drops a trailing slash, so under() can append an absolute path directly. An empty
// root means "/".
HidAccessCheck::HidAccessCheck(QString root)
    : m_root(QDir::cleanPath(root.isEmpty() ? QStringLiteral("/") : root))
{
    if (m_root == QLatin1String("/")) {
        m_probe = [](const HidrawNodeAccess &, const QString &path, QString *error) { return openProbe(path, error); };
    } else {
        // identity() reads m_root, which is already set here. The probe keeps this copy, so later
        // changes to the status file don't affect it.
        const UnixIdentity who = identity();
        m_probe = [who](const HidrawNodeAccess &node, const QString &, QString *) {
            return permitsReadWrite(node, who) ? HidrawNodeAccess::Access::Granted : HidrawNodeAccess::Access::Denied;
        };
    }
}

QString HidAccessCheck::under(const QString &path) const
{
    return m_root == QLatin1String("/") ? path : m_root + path;
}

UnixIdentity HidAccessCheck::identity() const
{
    // The status file is consulted only below another root; on "/" the process asks the system
    // directly.
    if (m_root != QLatin1String("/")) {
        if (auto fake = UnixIdentity::fromProcStatus(systemfile::read(under(QStringLiteral("/proc/self/status")))))
            return *fake;
    }
    return UnixIdentity::current();
}

HidAccessReport HidAccessCheck::run() const
{
    // The order must match the fields of HidAccessReport, which are filled by position.
    return {nodes(), rule(), session()};
}

QList<HidrawNodeAccess> HidAccessCheck::nodes() const
{
    QList<HidrawNodeAccess> result;
    const QDir classDir(under(QStringLiteral("/sys/class/hidraw")));
    QStringList names = classDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    std::sort(names.begin(), names.end(), nodeOrder);
    for (const QString &name : names) {
        // Only the node the udev rule opens: the mouse's other interfaces and
        // the vendors' keyboards stay closed to the user, as they should.
        const auto device = HidrawSysfsDevice::read(classDir.filePath(name));
        if (!device || !device->isMouseConfigInterface())
            continue;
        HidrawNodeAccess node;
        node.node = QStringLiteral("/dev/") + name;
        node.vendorId = device->vendorId;
        node.productId = device->productId;
        node.productName = device->productName;
        const QString path = under(node.node);
#ifdef Q_OS_UNIX
        struct stat info {};
        // Any stat failure counts as Missing; the node then keeps owner, group and mode 0, and the
        // probe is not asked.
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
            node.access = HidrawNodeAccess::Access::Missing;
            result.append(node);
            continue;
        }
        node.owner = info.st_uid;
        node.group = info.st_gid;
        node.mode = info.st_mode;
#endif
        node.acl = posixacl::read(path);
        // The probe comes last because permitsReadWrite() judges by the owner, group, mode and ACL
        // filled in above.
        node.access = m_probe(node, path, &node.error);
        result.append(node);
    }
    return result;
}

UdevRuleInstall HidAccessCheck::rule() const
{
    UdevRuleInstall install = ruleFile();
    for (const QString &path : udevrule::helperPaths()) {
        const QFileInfo helper(under(path));
        if (helper.isFile() && helper.isExecutable()) {
            install.helperPath = path;
            break;
        }
    }
    // Only an installed rule is downgraded. A masked or missing one keeps its state, even when the
    // helper is absent as well.
    if (install.state == UdevRuleInstall::State::Installed && install.helperPath.isEmpty())
        install.state = UdevRuleInstall::State::HelperMissing;
    return install;
}

UdevRuleInstall HidAccessCheck::ruleFile() const
{
    // A file of the same name in /etc replaces the packaged one.
    const QString local = udevrule::localPath();
    const QFileInfo localFile(under(local));
    // exists() follows links and is false when the target is gone, so a dangling link needs the
    // second test to count as a local file.
    if (localFile.exists() || localFile.isSymLink()) {
        const bool masked = (localFile.isSymLink() && localFile.symLinkTarget() == QLatin1String("/dev/null"))
                            || (localFile.isFile() && localFile.size() == 0);
        return {masked ? UdevRuleInstall::State::Masked : UdevRuleInstall::State::Installed, local, {}};
    }
    for (const QString &path : udevrule::packagedPaths()) {
        if (QFileInfo(under(path)).isFile())
            return {UdevRuleInstall::State::Installed, path, {}};
    }
    return {UdevRuleInstall::State::Missing, {}, {}};
}

SeatSession HidAccessCheck::session() const
{
    // The environment comes first, whatever the root; the files below the root are read only when
    // the variable is unset or empty.
    QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (id.isEmpty()) {
        // The user's display session, as logind keeps it.
        const QHash<QString, QString> user = systemfile::keyValues(
            systemfile::read(under(QStringLiteral("/run/systemd/users/%1").arg(identity().uid))));
        id = user.value(QStringLiteral("DISPLAY"));
        // SESSIONS is a list separated by spaces; "3 c1" gives "3".
        if (id.isEmpty())
            id = user.value(QStringLiteral("SESSIONS")).section(u' ', 0, 0);
    }
    SeatSession session;
    // The id becomes a file name below, so one with a slash or a leading dot, which could lead out
    // of the sessions folder, yields a session that is not found.
    if (id.isEmpty() || id.contains(u'/') || id.startsWith(u'.'))
        return session;
    const QByteArray text = systemfile::read(under(QStringLiteral("/run/systemd/sessions/") + id));
    if (text.isEmpty())
        return session;
    const QHash<QString, QString> values = systemfile::keyValues(text);
    session.found = true;
    session.id = id;
    session.seat = values.value(QStringLiteral("SEAT"));
    session.remote = values.value(QStringLiteral("REMOTE")) == QLatin1String("1");
    session.active = values.value(QStringLiteral("ACTIVE")) == QLatin1String("1");
    return session;
}

HidrawNodeAccess::Access HidAccessCheck::openProbe(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    // Opened for both directions, as the mouse needs. O_NONBLOCK keeps the open from waiting,
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return HidrawNodeAccess::Access::Granted;
    }
    // Saved at once, since later library calls may change errno.
    const int code = errno;
    if (code == EACCES || code == EPERM)
        return HidrawNodeAccess::Access::Denied;
    // The node can vanish between the stat in nodes() and this open, for example when the mouse is
    // unplugged.
    if (code == ENOENT)
        return HidrawNodeAccess::Access::Missing;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return HidrawNodeAccess::Access::Failed;
#else
    Q_UNUSED(path)
    Q_UNUSED(error)
    return HidrawNodeAccess::Access::Failed;
#endif
}

bool HidAccessCheck::permitsReadWrite(const HidrawNodeAccess &node, const UnixIdentity &identity)
{
    if (identity.uid == 0)
        return true;
    const auto granted = [](quint32 permissions) { return (permissions & readWrite) == readWrite; };
    // Masking with 7 also cuts off the file type bits: 0660 gives 6 for the owner, 6 for the group
    // and 0 for others.
    const quint32 ownerBits = (node.mode >> 6) & 7;
    const quint32 groupBits = (node.mode >> 3) & 7;
    const quint32 otherBits = node.mode & 7;
    // The first class that fits decides alone. An owner with mode 0060 is refused even as a member
    // of the group, and a group member with mode 0606 is refused although others may read and
    // write.
    if (identity.uid == node.owner)
        return granted(ownerBits);
    if (!node.acl) {
        if (identity.gids.contains(node.group))
            return granted(groupBits);
        return granted(otherBits);
    }
    // The kernel's order: owner, named users, then the groups (any that
    // grants), then others; the mask limits named entries and the owning group.
    const PosixAcl &acl = *node.acl;
    // Without a mask entry, 7 limits nothing. With mask r--, a named user's rw- becomes 6 & 4 = 4
    // and is refused.
    quint32 mask = 7;
    for (const PosixAclEntry &entry : acl) {
        if (entry.tag == PosixAclEntry::Mask)
            mask = entry.permissions;
    }
    for (const PosixAclEntry &entry : acl) {
        if (entry.tag == PosixAclEntry::User && entry.id == identity.uid)
            return granted(entry.permissions & mask);
    }
    bool inAGroup = false;
    for (const PosixAclEntry &entry : acl) {
        const bool member = (entry.tag == PosixAclEntry::GroupObj && identity.gids.contains(node.group))
                            || (entry.tag == PosixAclEntry::Group && identity.gids.contains(entry.id));
        if (!member)
            continue;
        inAGroup = true;
        // One entry must grant both bits; read from one group and write from another don't add up.
        if (granted(entry.permissions & mask))
            return true;
    }
    // Membership in a matching group rules out the entry for others, even if that one would grant
    // access.
    if (inAGroup)
        return false;
    for (const PosixAclEntry &entry : acl) {
        if (entry.tag == PosixAclEntry::Other)
            return granted(entry.permissions);
    }
    // Reached only when the ACL has no entry for others; the mode bits then stand in.
    return granted(otherBits);
}

} // namespace pelmar
