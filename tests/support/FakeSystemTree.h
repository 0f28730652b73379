#pragma once

// A stand-in for the parts of / that the access check reads: hidraw nodes in
// sysfs and /dev, udev rule folders, logind's session files and who the
// process is (proc/self/status). The /dev nodes are plain files whose owner,
// mode and ACL the check judges for the identity written here.

#include "ReportDescriptors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace pelmar::test {

class FakeSystemTree
{
public:
    QString root() const { return m_dir.path(); }
    QString path(const QString &absolute) const { return m_dir.path() + absolute; }

    // /sys/class/hidraw/hidraw<n>/device/uevent and report_descriptor (the
    // mouse's configuration interface unless told otherwise; none when
    // empty) and, unless told otherwise, /dev/hidraw<n> with `mode`. Returns
    // the node as the user knows it.
    QString addNode(int number, int vendorId, int productId, const QString &name, mode_t mode = 0600,
                    bool withDevNode = true, const QByteArray &descriptor = descriptors::vendorConfig) const
    {
        const QString node = QStringLiteral("hidraw%1").arg(number);
        const auto hex8 = [](int value) { return QString::number(value, 16).toUpper().rightJustified(8, u'0'); };
        write(QStringLiteral("/sys/class/hidraw/%1/device/uevent").arg(node),
              QStringLiteral("DRIVER=hid-generic\nHID_ID=0003:%1:%2\nHID_NAME=%3\nHID_PHYS=usb-0000:00:14.0-1/input1\n")
                  .arg(hex8(vendorId), hex8(productId), name)
                  .toUtf8());
        if (!descriptor.isEmpty())
            write(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(node), descriptor);
        if (withDevNode) {
            write(QStringLiteral("/dev/") + node, {});
            chmod(QStringLiteral("/dev/") + node, mode);
        }
        return QStringLiteral("/dev/") + node;
    }

    // The udev rule's helper where udev runs it from.
    void installHelper() const
    {
        write(QStringLiteral("/usr/lib/udev/pelmar-hid-classify"), "#!/bin/sh\n");
        chmod(QStringLiteral("/usr/lib/udev/pelmar-hid-classify"), 0755);
    }

    void chmod(const QString &absolute, mode_t mode) const
    {
        ::chmod(QFile::encodeName(path(absolute)).constData(), mode);
    }

    // The identity the check judges the nodes for.
    void setIdentity(uint uid, const QList<uint> &gids) const
    {
        QString groups;
        for (uint gid : gids.mid(1))
            groups += QString::number(gid) + u' ';
        write(QStringLiteral("/proc/self/status"),
              QStringLiteral("Name:\tpelmar\nUid:\t%1\t%1\t%1\t%1\nGid:\t%2\t%2\t%2\t%2\nGroups:\t%3\n")
                  .arg(uid)
                  .arg(gids.value(0))
                  .arg(groups)
                  .toUtf8());
    }

    // A user that owns none of the tree's files and is in none of their groups.
    void setStrangerIdentity() const { setIdentity(::getuid() + 1, {::getgid() + 1}); }

    void setSession(const QString &id, const QString &seat, bool remote, bool active = true) const
    {
        write(QStringLiteral("/run/systemd/sessions/") + id,
              QStringLiteral("UID=%1\nUSER=gamer\nACTIVE=%2\nIS_DISPLAY=1\nSTATE=active\nREMOTE=%3\nTYPE=x11\n%4")
                  .arg(::getuid() + 1)
                  .arg(active ? 1 : 0)
                  .arg(remote ? 1 : 0)
                  .arg(seat.isEmpty() ? QString() : QStringLiteral("SEAT=%1\n").arg(seat))
                  .toUtf8());
    }

    void write(const QString &absolute, const QByteArray &content) const
    {
        const QString file = path(absolute);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(content);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace pelmar::test
