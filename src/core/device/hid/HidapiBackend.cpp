#include "device/hid/HidapiBackend.h"

#include "common/Logging.h"
#include "device/hid/ReportDescriptorParser.h"

#ifdef PELMAR_HAVE_UDEV
#include "device/hid/UdevMonitor.h"
#endif

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <hidapi.h>

#include <algorithm>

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
// it; otherwise the usage pairs hidapi listed for the path.
void describeCollections(HidapiDevice::Description &description)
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
        }
    }
#else
    Q_UNUSED(description)
#endif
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
    connect(m_udev.get(), &UdevMonitor::removed, this, &HidapiBackend::handleRemoved);
#endif
}

HidapiBackend::~HidapiBackend()
{
    // Device objects may outlive the backend in registries; make them inert.
    m_devices.retireAll();
}

QList<HidDevicePtr> HidapiBackend::enumerate()
{
    const HidapiDeviceTable::Update update = scan();
    for (const HidapiDeviceTable::DevicePtr &device : update.gone) {
        // Listeners hear of it after this call returns, not from inside it.
        QMetaObject::invokeMethod(
            this, [this, device] { emit deviceDisconnected(device); }, Qt::QueuedConnection);
    }
    return {update.present.cbegin(), update.present.cend()};
}

HidapiDeviceTable::Update HidapiBackend::scan()
{
    // hidapi may list one path several times, once per top-level usage.
    QList<HidapiDevice::Description> listed;
    hid_device_info *list = hid_enumerate(0, 0);
    for (const hid_device_info *info = list; info; info = info->next) {
        const QString path = QString::fromLocal8Bit(info->path);
        auto it = std::find_if(listed.begin(), listed.end(),
                               [&path](const HidapiDevice::Description &d) { return d.path == path; });
        if (it == listed.end()) {
            HidapiDevice::Description d;
            d.path = path;
            d.identity = identityOf(path);
            d.vendorId = info->vendor_id;
            d.productId = info->product_id;
            d.productName = fromWide(info->product_string);
            d.serialNumber = fromWide(info->serial_number).value_or(QString());
            d.interfaceNumber = info->interface_number;
            listed.append(d);
            it = listed.end() - 1;
        }
        const HidCollection usage{info->usage_page, info->usage};
        if (info->usage_page != 0) {
            QList<HidCollection> collections = it->collections.value_or(QList<HidCollection>{});
            if (!collections.contains(usage))
                collections.append(usage);
            it->collections = collections;
        }
    }
    hid_free_enumeration(list);
    return m_devices.update(listed, &describeCollections);
}

void HidapiBackend::handleAdded(const QString &path)
{
    const HidapiDeviceTable::Update update = scan();
    for (const HidapiDeviceTable::DevicePtr &device : update.gone)
        emit deviceDisconnected(device);
    // An enumeration may have met the device before its arrival was reported.
    if (m_devices.markAnnounced(path))
        emit deviceConnected(m_devices.find(path));
}

void HidapiBackend::handleRemoved(const QString &path)
{
    if (const HidapiDeviceTable::DevicePtr device = m_devices.remove(path))
        emit deviceDisconnected(device);
}

} // namespace pelmar
