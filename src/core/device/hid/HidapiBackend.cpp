#include "device/hid/HidapiBackend.h"

#include "common/Logging.h"
#include "device/hid/HidapiDevice.h"
#include "device/hid/ReportDescriptorParser.h"

#ifdef PELMAR_HAVE_UDEV
#include "device/hid/UdevMonitor.h"
#endif

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <hidapi.h>

namespace pelmar {

namespace {

std::optional<QString> fromWide(const wchar_t *text)
{
    if (!text)
        return std::nullopt;
    return QString::fromWCharArray(text);
}

#ifdef Q_OS_LINUX
QString sysfsDeviceDir(const QString &path)
{
    return QStringLiteral("/sys/class/hidraw/%1/device").arg(QFileInfo(path).fileName());
}
#endif

// The hidraw node's HID device in sysfs is numbered anew on every plug, so
// its canonical path tells a replug on the same /dev/hidrawN apart.
QString identityOf(const QString &path)
{
#ifdef Q_OS_LINUX
    const QString sysfs = QFileInfo(sysfsDeviceDir(path)).canonicalFilePath();
    if (!sysfs.isEmpty())
        return sysfs;
#endif
    return path;
}

// The top-level collections from the report descriptor where the system gives
// it; otherwise the usage pairs hidapi lists per path.
void describeCollections(HidapiDevice::Description &description, const QList<HidCollection> &listedUsages)
{
#ifdef Q_OS_LINUX
    QFile file(sysfsDeviceDir(description.path) + QStringLiteral("/report_descriptor"));
    if (file.open(QIODevice::ReadOnly)) {
        const ReportDescriptorSummary summary = ReportDescriptorParser::parse(file.readAll());
        if (!summary.complete)
            qCWarning(lcHid) << "Truncated report descriptor for" << description.path;
        if (!summary.collections.isEmpty()) {
            description.collections = summary.collections;
            description.usesReportIds = summary.usesReportIds;
            return;
        }
    }
#endif
    if (!listedUsages.isEmpty())
        description.collections = listedUsages;
}

} // namespace

HidapiBackend::HidapiBackend(QObject *parent)
    : HidBackend(parent)
{
    if (qEnvironmentVariableIsSet("PELMAR_NO_REAL_HID"))
        qFatal("HidapiBackend constructed while PELMAR_NO_REAL_HID is set: real HID devices are off limits here");
    if (hid_init() != 0)
        qCWarning(lcHid).noquote() << "hidapi failed to start:" << QString::fromWCharArray(hid_error(nullptr));

#ifdef PELMAR_HAVE_UDEV
    m_udev = std::make_unique<UdevMonitor>(QStringLiteral("hidraw"));
    connect(m_udev.get(), &UdevMonitor::added, this, &HidapiBackend::handleAdded);
    connect(m_udev.get(), &UdevMonitor::removed, this, &HidapiBackend::removeDevice);
#endif
}

HidapiBackend::~HidapiBackend()
{
    // Device objects may outlive the backend in registries; make them inert.
    for (const Entry &entry : std::as_const(m_devices))
        entry.device->retire();
}

QList<HidDevicePtr> HidapiBackend::enumerate()
{
    QList<std::shared_ptr<HidapiDevice>> gone;
    const QList<HidDevicePtr> present = scan(&gone);
    for (const std::shared_ptr<HidapiDevice> &device : std::as_const(gone)) {
        device->retire();
        // Listeners hear of it after this call returns, not from inside it.
        QMetaObject::invokeMethod(
            this, [this, device] { emit deviceDisconnected(device); }, Qt::QueuedConnection);
    }
    return present;
}

QList<HidDevicePtr> HidapiBackend::scan(QList<std::shared_ptr<HidapiDevice>> *gone)
{
    // hidapi may list one path several times (once per usage).
    QStringList order;
    QHash<QString, HidapiDevice::Description> descriptions;
    QHash<QString, QList<HidCollection>> listedUsages;
    hid_device_info *list = hid_enumerate(0, 0);
    for (const hid_device_info *info = list; info; info = info->next) {
        const QString path = QString::fromLocal8Bit(info->path);
        const HidCollection usage{info->usage_page, info->usage};
        if (info->usage_page != 0 && !listedUsages[path].contains(usage))
            listedUsages[path].append(usage);
        if (descriptions.contains(path))
            continue;
        order.append(path);
        HidapiDevice::Description &d = descriptions[path];
        d.path = path;
        d.vendorId = info->vendor_id;
        d.productId = info->product_id;
        d.productName = fromWide(info->product_string);
        d.serialNumber = fromWide(info->serial_number).value_or(QString());
        d.interfaceNumber = info->interface_number;
    }
    hid_free_enumeration(list);

    QHash<QString, Entry> next;
    QList<HidDevicePtr> present;
    for (const QString &path : std::as_const(order)) {
        HidapiDevice::Description &d = descriptions[path];
        d.identity = identityOf(path);
        Entry entry = m_devices.take(path);
        if (entry.device && entry.device->description().identity != d.identity) {
            gone->append(entry.device); // replugged between two looks
            entry = {};
        }
        if (!entry.device) {
            describeCollections(d, listedUsages.value(path));
            entry.device = std::make_shared<HidapiDevice>(d);
        }
        present.append(entry.device);
        next.insert(path, entry);
    }
    for (const Entry &entry : std::as_const(m_devices))
        gone->append(entry.device);
    m_devices = std::move(next);
    return present;
}

void HidapiBackend::handleAdded(const QString &path)
{
    QList<std::shared_ptr<HidapiDevice>> gone;
    scan(&gone);
    retire(gone);
    const auto it = m_devices.find(path);
    // An enumeration may have met the device before its arrival was reported.
    if (it != m_devices.end() && !it->announced) {
        it->announced = true;
        emit deviceConnected(it->device);
    }
}

void HidapiBackend::removeDevice(const QString &path)
{
    const auto it = m_devices.find(path);
    if (it == m_devices.end())
        return;
    const std::shared_ptr<HidapiDevice> device = it->device;
    m_devices.erase(it);
    retire({device});
}

void HidapiBackend::retire(const QList<std::shared_ptr<HidapiDevice>> &gone)
{
    for (const std::shared_ptr<HidapiDevice> &device : gone) {
        device->retire();
        emit deviceDisconnected(device);
    }
}

} // namespace pelmar
