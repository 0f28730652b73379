#pragma once

#include "device/hid/PosixAcl.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pelmar {

// Who the program runs as, for judging a node's permissions.
struct UnixIdentity
{
    quint32 uid = 0;
    QList<quint32> gids; // primary group first, then the supplementary ones

    static UnixIdentity current();
    // The "Uid:", "Gid:" and "Groups:" lines of /proc/<pid>/status (effective ids).
    static std::optional<UnixIdentity> fromProcStatus(const QByteArray &status);
};

// One hidraw node of the mouse's configuration interface, as the system shows it.
struct HidrawNodeAccess
{
    enum class Access {
        Granted, // opens for reading and writing
        Denied,  // permission denied
        Missing, // listed in sysfs but no /dev node
        Failed,  // another error, in `error`
    };

    QString node; // "/dev/hidraw3", as the user knows it
    int vendorId = -1;
    int productId = -1;
    QString productName; // as the kernel names the HID device; may be empty
    quint32 owner = 0;
    quint32 group = 0;
    quint32 mode = 0; // st_mode, file type included
    std::optional<PosixAcl> acl;
    Access access = Access::Missing;
    QString error;

    // "crw-rw----"
    QString modeText() const;
    // "root" or the number where the name is unknown.
    QString ownerName() const;
    QString groupName() const;
    // "user::rw-,…" or "none".
    QString aclText() const;
    // "crw------- root:root, ACL none"
    QString permissionsText() const;
    // "Wireless USB MOUSE (a8a4:5a01)"
    QString deviceText() const;
};

// Whether the udev rule that gives the seat's user access is in place.
struct UdevRuleInstall
{
    enum class State {
        Installed,
        Missing,
        Masked,        // an empty file or a link to /dev/null in /etc hides the packaged rule
        HelperMissing, // the rule is there, but not the helper it asks which node is the mouse's: it opens nothing
    };
    State state = State::Missing;
    QString path;       // where it was found, as the user knows it
    QString helperPath; // where its helper was found; empty when it was not
};

// The logind session the program runs in: uaccess grants the nodes only to
// the user of an active session on a local seat.
struct SeatSession
{
    bool found = false;
    QString id;
    QString seat;
    bool remote = false;
    bool active = false;

    bool isLocal() const { return found && !seat.isEmpty() && !remote; }
};

struct HidAccessReport
{
    QList<HidrawNodeAccess> nodes;
    UdevRuleInstall rule;
    SeatSession session;

    QList<HidrawNodeAccess> denied() const;
};

// Why the mouse cannot be opened: walks the hidraw nodes in sysfs, keeps
// those that carry the mouse's configuration interface (HidrawSysfsDevice,
// the udev rule's own test) and looks at each /dev node: owner, group, mode,
// ACL and whether it opens. Everything is read below a root folder
// ("/" normally), so tests give a fake tree.
//
// On the real root a node is judged by opening it; below another root the
// nodes are plain files, so the check judges their owner, mode and ACL for
// the identity in <root>/proc/self/status (the process's own when absent).
class HidAccessCheck
{
public:
    using Probe = std::function<HidrawNodeAccess::Access(const HidrawNodeAccess &node, const QString &path,
                                                         QString *error)>;

    explicit HidAccessCheck(QString root = QStringLiteral("/"));

    HidAccessReport run() const;

    QList<HidrawNodeAccess> nodes() const;
    UdevRuleInstall rule() const;
    SeatSession session() const;
    UnixIdentity identity() const;

    void setProbe(Probe probe) { m_probe = std::move(probe); }
    // open(2) for reading and writing, closed again at once.
    static HidrawNodeAccess::Access openProbe(const QString &path, QString *error);
    // Whether `identity` may read and write the node, from its owner, group,
    // mode and ACL, the way the kernel decides it.
    static bool permitsReadWrite(const HidrawNodeAccess &node, const UnixIdentity &identity);

private:
    QString under(const QString &path) const;
    // The rule file alone: installed, masked or missing.
    UdevRuleInstall ruleFile() const;

    QString m_root;
    Probe m_probe;
};

} // namespace pelmar
