/*
 * Turns udev's device events into Qt signals. The constructor opens a monitor for one subsystem
 * and watches its socket with a notifier; the event loop then calls readEvents(), which passes on
 * the add and remove events that have a device node. When a setup step fails there is no notifier,
 * and the object stays inactive.
 */
#include "device/hid/UdevMonitor.h"

#include "common/Logging.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace pelmar {

UdevMonitor::UdevMonitor(const QString &subsystem, QObject *parent)
    : QObject(parent)
    , m_udev(udev_new())
{
    // The "udev" source delivers events after udev has processed its rules, so permissions set by
    // a rule are in place by then.
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor
        || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, subsystem.toUtf8().constData(), nullptr) < 0
        || udev_monitor_enable_receiving(m_monitor) < 0) {
        qCWarning(lcHid) << "No udev monitor: plugged and unplugged" << subsystem
                         << "devices will be noticed at the next listing only";
        // Whatever was opened before the failure stays in the members until the destructor
        // releases it.
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UdevMonitor::readEvents);
}

UdevMonitor::~UdevMonitor()
{
    // The notifier goes first because it watches a descriptor that the monitor owns and closes.
    m_notifier.reset();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void UdevMonitor::readEvents()
{
    // The socket is non-blocking: drain everything that is queued.
    while (udev_device *device = udev_monitor_receive_device(m_monitor)) {
        const char *action = udev_device_get_action(device);
        const char *node = udev_device_get_devnode(device);
        if (action && node) {
            const QString nodePath = QString::fromLocal8Bit(node);
            if (qstrcmp(action, "add") == 0)
                emit added(nodePath);
            else if (qstrcmp(action, "remove") == 0)
                emit removed(nodePath);
        }
        // The action and node strings belong to the device, so they must not be used after this.
        udev_device_unref(device);
    }
}

} // namespace pelmar
