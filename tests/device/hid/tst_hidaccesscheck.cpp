// Why the mouse cannot be opened: the hidraw nodes of the mouse's configuration
// interface, their permissions and ACL, the udev rule and its helper and the
// logind seat, read from a fake tree.
#include "FakeSystemTree.h"

#include "device/hid/HidAccessCheck.h"
#include "device/hid/UdevRule.h"

#include <QFile>
#include <QTest>

#include <sys/xattr.h>
#include <unistd.h>

using namespace pelmar;
using namespace pelmar::test::descriptors;
using pelmar::test::FakeSystemTree;
using Access = HidrawNodeAccess::Access;
using RuleState = UdevRuleInstall::State;

// QFETCH and addColumn carry values through QVariant, which needs the enums registered. The macro
// specialises a Qt template, so it has to stay at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(HidrawNodeAccess::Access)
Q_DECLARE_METATYPE(UdevRuleInstall::State)

namespace {

// Builds a node in memory for checks that need no file. The path and the access verdict stay at
// their defaults; a test that needs them sets them itself.
HidrawNodeAccess fileNode(quint32 owner, quint32 group, quint32 mode, std::optional<PosixAcl> acl = std::nullopt)
{
    HidrawNodeAccess node;
    node.owner = owner;
    node.group = group;
    // The file type bits are added as stat() would report them for a character device, so mode
    // holds more than the permission bits. Code that compares permissions has to mask with 0777.
    node.mode = S_IFCHR | mode;
    node.acl = std::move(acl);
    return node;
}

// What udev's uaccess leaves on a node owned by root:root 0660 for user 1000.
PosixAcl uaccessAcl(quint16 userPermissions, quint16 mask)
{
    // Entries stand in the order aclBytes() relies on when it reads the named user at a fixed
    // offset. The mask caps the named user and the group entries: userPermissions 6 with mask 4
    // leaves 4, read only.
    return {{PosixAclEntry::UserObj, 6, 0}, {PosixAclEntry::User, userPermissions, 1000},
            {PosixAclEntry::GroupObj, 6, 0}, {PosixAclEntry::Mask, mask, 0}, {PosixAclEntry::Other, 0, 0}};
}

} // namespace

// Each test builds its own fake tree or in-memory node, so no test depends on what another left
// behind. The one state they share is the process environment, which init() resets.
class TestHidAccessCheck : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. Without it the id of the login session
    // running the test, or the one an earlier session() row has set, would decide the lookup.
    void init() { qunsetenv("XDG_SESSION_ID"); }

    // Qt Test pairs a slot with its table by name: the _data slot runs first and the plain slot
    // then runs once per row, so both must be renamed together.
    void nodesOfTheMouseVendors_data();
    void nodesOfTheMouseVendors();
    void nodesInNumberOrderWithNames();
    void permissions_data();
    void permissions();
    void aclBytes();
    void aclOnTheNodeGrantsTheSeatUser();
    void openProbeOnRealFiles();
    void rule_data();
    void rule();
    void session_data();
    void session();
    void identityFromProcStatus();
    void fixFollowsTheReport();
};

// The rows change the vendor, the report descriptor, the mode or the presence of the /dev node.
// Where count is 0 the access column is only a filler, since the test returns before it reads it.
void TestHidAccessCheck::nodesOfTheMouseVendors_data()
{
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("devNode");
    QTest::addColumn<int>("count");
    QTest::addColumn<Access>("access");

    QTest::newRow("cable, owner only") << 0xA8A4 << vendorConfig << 0600 << true << 1 << Access::Denied;
    QTest::newRow("receiver, everyone") << 0xA8A5 << vendorConfig << 0666 << true << 1 << Access::Granted;
    // Mode 0644 lets others read but not write. The mouse needs both, so read access alone counts
    // as denied.
    QTest::newRow("third vendor, read only") << 0x3837 << vendorConfig << 0644 << true << 1 << Access::Denied;
    QTest::newRow("other vendor ignored") << 0x046D << vendorConfig << 0600 << true << 0 << Access::Missing;
    QTest::newRow("keyboard vendor ignored") << 0xA8A6 << vendorConfig << 0600 << true << 0 << Access::Missing;
    // The node is still listed, because the sysfs entry is enough to find it. Only the verdict
    // changes to Missing, even though the mode column says 0666.
    QTest::newRow("no /dev node") << 0xA8A4 << vendorConfig << 0666 << false << 1 << Access::Missing;
    // Nodes of the mouse's vendors that the udev rule leaves closed, rightly.
    QTest::newRow("boot mouse interface ignored") << 0xA8A4 << bootMouse << 0600 << true << 0 << Access::Missing;
    // 0x3837 is accepted in the third row, so here it is the descriptor alone that keeps the node
    // out of the list.
    QTest::newRow("keyboard of a mouse vendor ignored")
        << 0x3837 << bootKeyboard << 0600 << true << 0 << Access::Missing;
    QTest::newRow("vendor collection of another usage ignored")
        << 0xA8A5 << vendorOtherUsage << 0600 << true << 0 << Access::Missing;
    // With an empty descriptor nothing shows that the interface is the mouse's, so the node is
    // left out rather than reported as denied.
    QTest::newRow("no report descriptor ignored") << 0xA8A4 << QByteArray() << 0600 << true << 0 << Access::Missing;
}

void TestHidAccessCheck::nodesOfTheMouseVendors()
{
    QFETCH(int, vendorId);
    QFETCH(QByteArray, descriptor);
    QFETCH(int, mode);
    QFETCH(bool, devNode);
    QFETCH(int, count);
    QFETCH(Access, access);

    FakeSystemTree tree;
    // The test process owns the files it creates, so the checked identity must be someone else.
    // Otherwise the owner bits would grant 0600 and the "owner only" row could not expect Denied.
    tree.setStrangerIdentity();
    tree.addNode(2, vendorId, 0x5A01, QStringLiteral("Wireless USB MOUSE"), mode_t(mode), devNode, descriptor);
    const QList<HidrawNodeAccess> nodes = HidAccessCheck(tree.root()).nodes();
    QCOMPARE(nodes.size(), count);
    // Nothing is listed, so indexing nodes[0] below would be out of range.
    if (count == 0)
        return;
    QCOMPARE(nodes[0].node, QStringLiteral("/dev/hidraw2"));
    QCOMPARE(nodes[0].vendorId, vendorId);
    QCOMPARE(nodes[0].productId, 0x5A01);
    QCOMPARE(nodes[0].access, access);
    // Owner and mode come from the /dev file, so there is nothing to compare when the row creates
    // none.
    if (devNode) {
        QCOMPARE(nodes[0].owner, uint(::getuid()));
        QCOMPARE(nodes[0].mode & 0777, uint(mode));
        // The first character of the text is left out of the comparison; the nine after it are the
        // permission letters, so 0644 has to read rw-r--r--.
        QCOMPARE(nodes[0].modeText().mid(1), QString::fromLatin1(mode == 0600 ? "rw-------" : mode == 0666 ? "rw-rw-rw-" : "rw-r--r--"));
    }
}

// Nodes are added as 10, then 2. Sorting by name would put hidraw10 before hidraw2, and keeping
// the order of creation would do the same, so only a numeric sort passes.
void TestHidAccessCheck::nodesInNumberOrderWithNames()
{
    FakeSystemTree tree;
    tree.setStrangerIdentity();
    tree.addNode(10, 0xA8A5, 0x5A02, QStringLiteral("USB DONGLE"));
    tree.addNode(2, 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"));
    tree.addNode(3, 0x046D, 0xC077, QStringLiteral("Other Mouse"));
    // An entry whose HID_ID cannot be read must be skipped without spoiling the rest of the list.
    // Together with the foreign vendor on hidraw3 this leaves two of the four nodes.
    tree.write(QStringLiteral("/sys/class/hidraw/hidraw4/device/uevent"), "DRIVER=hid-generic\nHID_ID=garbage\n");

    const QList<HidrawNodeAccess> nodes = HidAccessCheck(tree.root()).nodes();
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes[0].node, QStringLiteral("/dev/hidraw2"));
    QCOMPARE(nodes[1].node, QStringLiteral("/dev/hidraw10"));
    QCOMPARE(nodes[0].deviceText(), QStringLiteral("Wireless USB MOUSE (a8a4:5a01)"));
    QCOMPARE(nodes[1].deviceText(), QStringLiteral("USB DONGLE (a8a5:5a02)"));
    // A node without an ACL is reported as the word "none", not as an empty text.
    QCOMPARE(nodes[0].aclText(), QStringLiteral("none"));
}

// Each row is one decision of the POSIX access check: owner first, then named users, then groups,
// then everyone else. The first class that matches the caller decides, and granted means read and
// write together.
void TestHidAccessCheck::permissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hasAcl");
    QTest::addColumn<int>("aclUserPermissions");
    QTest::addColumn<int>("aclMask");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("extraGroup");
    QTest::addColumn<bool>("granted");

    // Node owned by root:input (0:104); the user is 1000 with primary group 1000.
    QTest::newRow("root only, stranger") << 0600 << false << 0 << 0 << 1000u << 0u << false;
    // Uid 0 is also the owner of the node, so the owner bits of 0600 already allow this.
    QTest::newRow("root only, root") << 0600 << false << 0 << 0 << 0u << 0u << true;
    QTest::newRow("group rw, member") << 0660 << false << 0 << 0 << 1000u << 104u << true;
    QTest::newRow("group rw, not member") << 0660 << false << 0 << 0 << 1000u << 0u << false;
    // The extra group 104 is the node's group, so the group digit 4 decides. It gives read without
    // write, which is not enough.
    QTest::newRow("group read only, member") << 0640 << false << 0 << 0 << 1000u << 104u << false;
    QTest::newRow("everyone rw") << 0666 << false << 0 << 0 << 1000u << 0u << true;
    QTest::newRow("uaccess entry") << 0660 << true << 6 << 6 << 1000u << 0u << true;
    // The entry grants 6, but the effective right is 6 & 4 = 4, so writing is refused.
    QTest::newRow("uaccess entry, mask read only") << 0660 << true << 6 << 4 << 1000u << 0u << false;
    // The named entry is for user 1000. User 1001 matches neither it nor a group and ends up with
    // the rights of "other", which are 0.
    QTest::newRow("uaccess entry for someone else") << 0660 << true << 6 << 6 << 1001u << 0u << false;
    // A group that matches but does not grant stops the search before "other".
    QTest::newRow("member of a group without rights") << 0660 << true << 6 << 0 << 1001u << 104u << false;
}

void TestHidAccessCheck::permissions()
{
    QFETCH(int, mode);
    QFETCH(bool, hasAcl);
    QFETCH(int, aclUserPermissions);
    QFETCH(int, aclMask);
    QFETCH(uint, uid);
    QFETCH(uint, extraGroup);
    QFETCH(bool, granted);

    std::optional<PosixAcl> acl;
    if (hasAcl)
        acl = uaccessAcl(quint16(aclUserPermissions), quint16(aclMask));
    // The owner is root and the group is 104, as the table assumes. When an ACL is given, its
    // entries decide instead of the plain group bits.
    const HidrawNodeAccess node = fileNode(0, 104, quint32(mode), acl);
    UnixIdentity identity{uid, {uid}};
    // Zero in the column means "no extra group", so a row cannot use it to test membership of
    // group 0. The primary group has the same number as the uid.
    if (extraGroup)
        identity.gids.append(extraGroup);
    QCOMPARE(HidAccessCheck::permitsReadWrite(node, identity), granted);
}

// Pins the binary layout of the kernel's ACL attribute: a header of 4 bytes and 8 bytes for each
// entry, so five entries take 44 bytes. The named user is the second entry and therefore starts at
// 4 + 8 = 12.
void TestHidAccessCheck::aclBytes()
{
    const PosixAcl acl = uaccessAcl(6, 6);
    const QByteArray bytes = posixacl::serialize(acl);
    QCOMPARE(bytes.size(), 4 + 5 * 8);
    QCOMPARE(bytes.left(4), QByteArray::fromHex("02000000"));
    // The named user's entry: tag 2, rw-, id 1000 (0x3e8), little-endian.
    QCOMPARE(bytes.mid(12, 8), QByteArray::fromHex("02000600e8030000"));
    // Parsing what was serialized must give back the same entries in the same order.
    QCOMPARE(posixacl::parse(bytes), std::optional<PosixAcl>(acl));
    QCOMPARE(posixacl::toText(acl), QStringLiteral("user::rw-,user:1000:rw-,group::rw-,mask::rw-,other::---"));

    QVERIFY(!posixacl::parse(QByteArray::fromHex("01000000")));      // another version
    // Of the 44 bytes 41 remain. Without the header that is 37, which is not a multiple of 8, so
    // the last entry is incomplete.
    QVERIFY(!posixacl::parse(bytes.left(bytes.size() - 3)));          // cut short
    QVERIFY(!posixacl::parse(QByteArray::fromHex("0200")));           // no header
    // A header with no entries is a valid, empty ACL. It must stay distinct from nullopt, which
    // stands for bytes that cannot be parsed.
    QCOMPARE(posixacl::parse(QByteArray::fromHex("02000000")), std::optional<PosixAcl>(PosixAcl{}));
}

void TestHidAccessCheck::aclOnTheNodeGrantsTheSeatUser()
{
    FakeSystemTree tree;
    // One above the real uid and gid, so the checked user is neither the owner of the file nor in
    // its group. Only the named ACL entry can then grant access.
    const uint user = ::getuid() + 1;
    tree.setIdentity(user, {::getgid() + 1});
    const QString node = tree.addNode(5, 0xA8A4, 0x5A01, QStringLiteral("Wireless USB MOUSE"), 0660);
    PosixAcl acl{{PosixAclEntry::UserObj, 6, 0}, {PosixAclEntry::User, 6, user}, {PosixAclEntry::GroupObj, 6, 0},
                 {PosixAclEntry::Mask, 6, 0}, {PosixAclEntry::Other, 0, 0}};
    const QByteArray bytes = posixacl::serialize(acl);
    // The ACL is stored through the kernel, so the check reads a real attribute. Not every file
    // system supports this, and such a failure says nothing about the code under test, hence the
    // skip.
    if (::setxattr(QFile::encodeName(tree.path(node)).constData(), "system.posix_acl_access", bytes.constData(),
                   size_t(bytes.size()), 0) != 0)
        QSKIP("the temporary folder's file system keeps no POSIX ACLs");

    // value(0) returns a default node if the list is empty, so a node that was not found fails the
    // comparisons below instead of indexing out of range.
    HidrawNodeAccess seen = HidAccessCheck(tree.root()).nodes().value(0);
    QCOMPARE(seen.aclText(), QStringLiteral("user::rw-,user:%1:rw-,group::rw-,mask::rw-,other::---").arg(user));
    QCOMPARE(seen.access, Access::Granted);

    // The same node without the user's entry: the mode bits say no.
    QVERIFY(::removexattr(QFile::encodeName(tree.path(node)).constData(), "system.posix_acl_access") == 0);
    // While an ACL is present, the group bits of the mode show its mask. Setting 0660 again makes
    // the second check start from a known mode.
    tree.chmod(node, 0660);
    seen = HidAccessCheck(tree.root()).nodes().value(0);
    QCOMPARE(seen.aclText(), QStringLiteral("none"));
    QCOMPARE(seen.access, Access::Denied);
}

// Unlike the permission tests, this one opens files as the user running the test, so the kernel
// gives the verdict and no fake identity is involved.
void TestHidAccessCheck::openProbeOnRealFiles()
{
    FakeSystemTree tree;
    tree.write(QStringLiteral("/dev/hidraw0"), {});
    QString error;
    QCOMPARE(HidAccessCheck::openProbe(tree.path(QStringLiteral("/dev/hidraw0")), &error), Access::Granted);
    QCOMPARE(HidAccessCheck::openProbe(tree.path(QStringLiteral("/dev/hidraw9")), &error), Access::Missing);
    // Opening a folder for writing fails, but neither for lack of permission nor because the path
    // is missing. It has to be reported as Failed, with the reason in error.
    QCOMPARE(HidAccessCheck::openProbe(tree.path(QStringLiteral("/dev")), &error), Access::Failed);
    QVERIFY(!error.isEmpty()); // a folder does not open for writing

    // Root is not bound by mode bits, so the last check would see Granted. Everything above has
    // already been verified at this point.
    if (::geteuid() == 0)
        QSKIP("root opens any file, so open(2) cannot be refused here");
    // Mode 0 takes the rights away even from the owner, who is the user running the test.
    tree.chmod(QStringLiteral("/dev/hidraw0"), 0);
    QCOMPARE(HidAccessCheck::openProbe(tree.path(QStringLiteral("/dev/hidraw0")), &error), Access::Denied);
}

// The rows combine where the rule file lies with where its helper lies. The helper path is
// reported on its own, so it can be filled while the rule is missing, and empty while the rule
// exists.
void TestHidAccessCheck::rule_data()
{
    QTest::addColumn<QStringList>("files"); // "path=content"; "path->target" for a link; "path*" a program
    QTest::addColumn<RuleState>("state");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("helperPath");

    const QString etc = QStringLiteral("/etc/udev/rules.d/70-pelmar.rules");
    const QString usrLib = QStringLiteral("/usr/lib/udev/rules.d/70-pelmar.rules");
    const QString helper = QStringLiteral("/usr/lib/udev/pelmar-hid-classify");
    const QString libHelper = QStringLiteral("/lib/udev/pelmar-hid-classify");
    QTest::newRow("none") << QStringList{QStringLiteral("/etc/udev/rules.d/99-other.rules=x")} << RuleState::Missing
                          << QString() << QString();
    QTest::newRow("etc") << QStringList{etc + QStringLiteral("=rule"), helper + u'*'} << RuleState::Installed << etc
                         << helper;
    QTest::newRow("usr lib") << QStringList{usrLib + QStringLiteral("=rule"), helper + u'*'} << RuleState::Installed
                             << usrLib << helper;
    // A file in /etc/udev/rules.d takes precedence over one of the same name in /usr/lib, so that
    // path is the one reported.
    QTest::newRow("etc before usr lib")
        << QStringList{usrLib + QStringLiteral("=rule"), etc + QStringLiteral("=rule"), helper + u'*'}
        << RuleState::Installed << etc << helper;
    // The entry ends in "=", so the /etc file is written with no content. It still hides the
    // packaged rule of the same name, which turns that rule off.
    QTest::newRow("empty etc masks") << QStringList{usrLib + QStringLiteral("=rule"), etc + u'=', helper + u'*'}
                                     << RuleState::Masked << etc << helper;
    QTest::newRow("dev null link masks")
        << QStringList{usrLib + QStringLiteral("=rule"), etc + QStringLiteral("->/dev/null"), helper + u'*'}
        << RuleState::Masked << etc << helper;
    QTest::newRow("helper in /lib/udev") << QStringList{usrLib + QStringLiteral("=rule"), libHelper + u'*'}
                                         << RuleState::Installed << usrLib << libHelper;
    // The rule alone opens nothing: it asks the helper which node is the mouse's.
    QTest::newRow("rule without its helper") << QStringList{etc + QStringLiteral("=rule")} << RuleState::HelperMissing
                                             << etc << QString();
    // The file exists but is written without execute permission. udev could not run it, so it
    // counts as missing and its path stays empty.
    QTest::newRow("helper that does not run")
        << QStringList{usrLib + QStringLiteral("=rule"), helper + QStringLiteral("=not a program")}
        << RuleState::HelperMissing << usrLib << QString();
    // A helper does nothing until a rule calls it, so the state is Missing although the helper is
    // found.
    QTest::newRow("helper without the rule") << QStringList{helper + u'*'} << RuleState::Missing << QString()
                                             << helper;
}

void TestHidAccessCheck::rule()
{
    QFETCH(QStringList, files);
    QFETCH(RuleState, state);
    QFETCH(QString, path);
    QFETCH(QString, helperPath);

    FakeSystemTree tree;
    for (const QString &file : files) {
        if (file.contains(QStringLiteral("->"))) {
            const QString link = file.section(QStringLiteral("->"), 0, 0);
            // The write is there for the parent folders of the link. The file itself has to go
            // again, because QFile::link() does not overwrite an existing entry.
            tree.write(link, {});
            QFile::remove(tree.path(link));
            // The target is used as written, without the tree's root in front, so the link points
            // at the real /dev/null.
            QVERIFY(QFile::link(file.section(QStringLiteral("->"), 1), tree.path(link)));
        } else if (file.endsWith(u'*')) {
            // The trailing "*" is only the marker of the table and not part of the path. Mode 0755
            // is what makes the file count as a program.
            tree.write(file.chopped(1), "#!/bin/sh\n");
            tree.chmod(file.chopped(1), 0755);
        } else {
            // Splits at the first "=" only: section(u'=', 1) returns everything after it, so
            // content may hold further equals signs. For "path=" the content is empty.
            tree.write(file.section(u'=', 0, 0), file.section(u'=', 1).toUtf8());
        }
    }
    const UdevRuleInstall rule = HidAccessCheck(tree.root()).rule();
    QCOMPARE(rule.state, state);
    QCOMPARE(rule.path, path);
    QCOMPARE(rule.helperPath, helperPath);
}

// The tree always holds one session, "3"; the rows differ in how it is looked up and in its seat.
// The variable XDG_SESSION_ID names it directly, otherwise logind's file for the user is read.
void TestHidAccessCheck::session_data()
{
    QTest::addColumn<QString>("environmentId");
    QTest::addColumn<QString>("userFile");
    QTest::addColumn<QString>("seat");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("local");

    QTest::newRow("local seat") << "3" << "" << "seat0" << false << true << true;
    QTest::newRow("remote") << "3" << "" << "" << true << true << false;
    // A session can be found and still not be local. Without a seat there is no user at the
    // machine to whom udev would give access.
    QTest::newRow("no seat") << "3" << "" << "" << false << true << false;
    QTest::newRow("unknown session") << "9" << "" << "seat0" << false << false << false;
    // DISPLAY names the session to use, so 3 is chosen although 7 comes first in SESSIONS. The
    // next row has no DISPLAY, and there the first id in the list is taken.
    QTest::newRow("display session of the user") << "" << "SESSIONS=7 3\nDISPLAY=3\n" << "seat0" << false << true << true;
    QTest::newRow("first session of the user") << "" << "SESSIONS=3 7\n" << "seat0" << false << true << true;
    QTest::newRow("no logind") << "" << "" << "seat0" << false << false << false;
    // The id becomes a file name in logind's folder, so one that holds a path must be refused
    // rather than followed.
    QTest::newRow("id that leaves the folder") << "../3" << "" << "seat0" << false << false << false;
}

void TestHidAccessCheck::session()
{
    QFETCH(QString, environmentId);
    QFETCH(QString, userFile);
    QFETCH(QString, seat);
    QFETCH(bool, remote);
    QFETCH(bool, found);
    QFETCH(bool, local);

    FakeSystemTree tree;
    // The uid has to match the file name under /run/systemd/users written below, since the lookup
    // without an environment id goes through that file.
    tree.setIdentity(4242, {4242});
    if (!environmentId.isEmpty())
        qputenv("XDG_SESSION_ID", environmentId.toUtf8());
    if (!userFile.isEmpty())
        tree.write(QStringLiteral("/run/systemd/users/4242"), userFile.toUtf8());
    tree.setSession(QStringLiteral("3"), seat, remote);
    const SeatSession session = HidAccessCheck(tree.root()).session();
    QCOMPARE(session.found, found);
    QCOMPARE(session.isLocal(), local);
    // Id, seat and activity mean something only for a session that was found.
    if (found) {
        QCOMPARE(session.id, QStringLiteral("3"));
        QCOMPARE(session.seat, seat);
        QVERIFY(session.active);
    }
}

void TestHidAccessCheck::identityFromProcStatus()
{
    // The Uid and Gid lines list the real, effective, saved and file system ids. The second column
    // differs from the others here, so reading the wrong one would show.
    const auto identity = UnixIdentity::fromProcStatus("Name:\tx\nUid:\t1000\t1001\t1000\t1000\n"
                                                       "Gid:\t100\t101\t100\t100\nGroups:\t4 24 101 \n");
    QVERIFY(identity);
    QCOMPARE(identity->uid, 1001u); // the effective id decides
    QCOMPARE(identity->gids, (QList<quint32>{101, 4, 24}));
    // Without a Uid line there is no identity at all, rather than one with uid 0, which would pass
    // for root.
    QVERIFY(!UnixIdentity::fromProcStatus("Name:\tx\n"));

    const UnixIdentity self = UnixIdentity::current();
    QCOMPARE(self.uid, uint(::geteuid()));
    // The effective group comes first in the list, as in the parsed example above.
    QCOMPARE(self.gids.value(0), uint(::getegid()));
}

void TestHidAccessCheck::fixFollowsTheReport()
{
    // The compiled-in rule is the packaged file, and the install commands carry its rules.
    QFile packaged(QStringLiteral(PELMAR_UDEV_RULE_FILE));
    QVERIFY(packaged.open(QIODevice::ReadOnly));
    const QString ruleFile = QString::fromUtf8(packaged.readAll());
    QCOMPARE(udevrule::text(), ruleFile);

    HidrawNodeAccess denied = fileNode(0, 0, 0600);
    denied.node = QStringLiteral("/dev/hidraw3");
    denied.access = Access::Denied;
    // The copy differs in path and verdict only. It is there to show that commands for single
    // nodes leave out one that is already accessible.
    HidrawNodeAccess granted = denied;
    granted.node = QStringLiteral("/dev/hidraw4");
    granted.access = Access::Granted;
    HidAccessReport report{{denied, granted}, {RuleState::Missing, {}, {}}, {}};

    // No helper is built beside a test program, so there is none to install
    // (pelmarctl's doctor test has one).
    QCOMPARE(udevrule::builtHelper(), QString());
    const QString install = udevrule::fixFor(report);
    // The quotes around EOF keep the shell from expanding anything in the rule text, so it reaches
    // the file exactly as written.
    QVERIFY(install.startsWith(QStringLiteral("sudo tee /etc/udev/rules.d/70-pelmar.rules >/dev/null <<'EOF'\n")));
    int ruleLines = 0;
    for (const QString &line : ruleFile.split(u'\n')) {
        // Blank lines and comments of the packaged file are not part of the commands; the check
        // for "#" further down depends on this.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        ++ruleLines;
        // The newline on both sides makes this a match of the whole line, so a rule that was cut
        // short or joined to another does not pass.
        QVERIFY2(install.contains(u'\n' + line + u'\n'), qPrintable(line));
    }
    // Guards the loop above, which would pass without checking anything if the file held only
    // comments.
    QVERIFY(ruleLines > 0);
    QVERIFY(install.contains(QStringLiteral("\nIMPORT{program}=\"pelmar-hid-classify %S%p\"\n")));
    QVERIFY(!install.contains(u'#'));
    // The reload has to come before the trigger, so that udev applies the new rule when it
    // processes the nodes that already exist.
    QVERIFY(install.endsWith(QStringLiteral("\nEOF\nsudo udevadm control --reload-rules\n"
                                            "sudo udevadm trigger --subsystem-match=hidraw")));

    // A masked rule and a missing helper both get the full install commands, the same text as for
    // a missing rule.
    report.rule.state = RuleState::Masked;
    QCOMPARE(udevrule::fixFor(report), install);
    report.rule = {RuleState::HelperMissing, QStringLiteral("/etc/udev/rules.d/70-pelmar.rules"), {}};
    QCOMPARE(udevrule::fixFor(report), install);

    // Rule and helper are in place and the session is local, yet a node is denied. Nothing needs
    // installing, so the fix is only to apply the rule to the nodes that exist.
    report.rule = {RuleState::Installed, QStringLiteral("/usr/lib/udev/rules.d/70-pelmar.rules"),
                   QStringLiteral("/usr/lib/udev/pelmar-hid-classify")};
    report.session = {true, QStringLiteral("3"), QStringLiteral("seat0"), false, true};
    QCOMPARE(udevrule::fixFor(report), udevrule::applyCommands());

    // uaccess gives rights to the user at the local seat, so the rule cannot help a remote
    // session. The command sets an ACL by hand, and only for hidraw3, because hidraw4 is already
    // granted.
    report.session.remote = true;
    QCOMPARE(udevrule::fixFor(report), QStringLiteral("sudo setfacl -m u:\"$USER\":rw /dev/hidraw3"));
}

QTEST_GUILESS_MAIN(TestHidAccessCheck)
#include "tst_hidaccesscheck.moc"
