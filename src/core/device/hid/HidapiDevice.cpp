#include "device/hid/HidapiDevice.h"

#include "common/Logging.h"
#include "device/hid/HidapiReader.h"

#include <QFileInfo>

#include <hidapi.h>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <unistd.h>
#endif

namespace pelmar {

namespace {

QString globalError()
{
    const wchar_t *text = hid_error(nullptr);
    return text ? QString::fromWCharArray(text) : QStringLiteral("unknown error");
}

} // namespace

HidapiDevice::HidapiDevice(Description description)
    : m_description(std::move(description))
{
}

HidapiDevice::~HidapiDevice()
{
    close();
}

QString HidapiDevice::grantKey() const
{
    // Stable across replugs and runs: the hidraw node number is not.
    return QStringLiteral("%1:%2:%3:%4")
        .arg(m_description.vendorId, 4, 16, QLatin1Char('0'))
        .arg(m_description.productId, 4, 16, QLatin1Char('0'))
        .arg(m_description.serialNumber)
        .arg(m_description.interfaceNumber);
}

bool HidapiDevice::open(QString *error)
{
    if (isOpen())
        return true;
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_retired)
        return fail(QStringLiteral("%1 is no longer plugged in").arg(m_description.path));

    const QByteArray path = m_description.path.toLocal8Bit();
    hid_device *writeHandle = hid_open_path(path.constData());
    if (!writeHandle)
        return fail(openFailure());
    hid_device *readHandle = hid_open_path(path.constData());
    if (!readHandle) {
        const QString message = openFailure();
        hid_close(writeHandle);
        return fail(message);
    }

    m_writeHandle = writeHandle;
    // Thread names are cut at 15 characters on Linux: keep the node name.
    const QString threadName = QStringLiteral("hid:") + QFileInfo(m_description.path).fileName();
    m_reader = std::make_unique<HidapiReader>(readHandle, threadName.left(15), m_description.usesReportIds);
    connect(m_reader.get(), &HidapiReader::reportRead, this,
            [this](const QByteArray &data) { deliverInputReport(data); }, Qt::QueuedConnection);
    connect(m_reader.get(), &HidapiReader::caughtUp, this, &HidDevice::caughtUp, Qt::QueuedConnection);
    m_reader->start();
    qCDebug(lcHid) << "Opened" << m_description.path;
    return true;
}

bool HidapiDevice::sendReport(quint8 reportId, const QByteArray &data, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!m_writeHandle)
        return fail(QStringLiteral("%1 is not open").arg(m_description.path));

    // hidapi takes the report ID as the first byte, 0 for unnumbered reports.
    QByteArray report;
    report.reserve(data.size() + 1);
    report.append(char(reportId));
    report.append(data);
    const int written = hid_write(m_writeHandle, reinterpret_cast<const unsigned char *>(report.constData()),
                                  size_t(report.size()));
    if (written < 0) {
        const wchar_t *text = hid_error(m_writeHandle);
        return fail(QStringLiteral("Writing to %1 failed: %2")
                        .arg(m_description.path, text ? QString::fromWCharArray(text) : QStringLiteral("unknown error")));
    }
    return true;
}

void HidapiDevice::requestCatchUp()
{
    if (m_reader)
        m_reader->requestCatchUp();
    else
        HidDevice::requestCatchUp();
}

void HidapiDevice::retire()
{
    m_retired = true;
    close();
}

void HidapiDevice::close()
{
    // The reader stops, is joined and closes its own handle before the write
    // handle goes, so no hidapi call can still be running on this device.
    m_reader.reset();
    if (m_writeHandle) {
        hid_close(m_writeHandle);
        m_writeHandle = nullptr;
        qCDebug(lcHid) << "Closed" << m_description.path;
    }
}

QString HidapiDevice::openFailure() const
{
#ifdef Q_OS_LINUX
    const QByteArray path = m_description.path.toLocal8Bit();
    if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        // The fix must work for an installed program too, where no copy of
        // the rule lies beside it: doctor prints the commands with the rule.
        return QStringLiteral("Permission denied opening %1: the udev rule 70-pelmar.rules does not give you "
                              "access; run \"pelmarctl doctor\" for the commands that install it, then replug "
                              "the mouse")
            .arg(m_description.path);
    }
#endif
    return QStringLiteral("Could not open %1: %2").arg(m_description.path, globalError());
}

} // namespace pelmar
