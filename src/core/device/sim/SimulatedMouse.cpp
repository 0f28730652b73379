/*
 * Joins a HID device object to the firmware model behind it. Output goes through sendReport() to
 * the firmware's receiveFrame(), and the firmware's reportSent signal returns as input reports
 * while the object is attached and open. Identity queries read the firmware's preset. open() must
 * come before sendReport(), and detach() ends both directions for good, because nothing sets
 * m_attached back to true.
 */
#include "device/sim/SimulatedMouse.h"

#include "device/sim/FirmwareProtocol.h"
#include "device/sim/MouseFirmware.h"

namespace pelmar::sim {
namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

SimulatedMouse::SimulatedMouse(MouseFirmware *firmware, QString serial, QObject *parent)
    : HidDevice(parent)
    , m_firmware(firmware)
    , m_serial(std::move(serial))
{
    // Reports sent while the device is closed are dropped, not queued for a later open().
    connect(firmware, &MouseFirmware::reportSent, this, [this](const QByteArray &data) {
        if (m_attached && m_open)
            deliverInputReport(data);
    });
}

int SimulatedMouse::vendorId() const
{
    // The QPointer turns null once the firmware object is destroyed; -1 then stands for an unknown
    // ID.
    return m_firmware ? m_firmware->preset().vendorId : -1;
}

int SimulatedMouse::productId() const
{
    return m_firmware ? m_firmware->preset().productId : -1;
}

std::optional<QString> SimulatedMouse::productName() const
{
    if (!m_firmware)
        return std::nullopt;
    return m_firmware->preset().productName;
}

std::optional<QList<HidCollection>> SimulatedMouse::collections() const
{
    if (!m_firmware)
        return std::nullopt;
    return m_firmware->preset().collections;
}

QString SimulatedMouse::grantKey() const
{
    // Vendor 0xA8A5, product 0x5A02 and serial "7" give "sim:a8a5:5a02:7". The serial is filled in
    // last, so a "%1" inside it stays as it is.
    return QStringLiteral("sim:%1:%2:%3")
        .arg(vendorId(), 4, 16, QLatin1Char('0'))
        .arg(productId(), 4, 16, QLatin1Char('0'))
        .arg(m_serial);
}

QString SimulatedMouse::lockKey() const
{
    return m_firmware ? m_firmware->storagePath() : QString();
}

bool SimulatedMouse::open(QString *error)
{
    if (!m_attached || !m_firmware)
        return fail(error, QStringLiteral("The mouse was unplugged; plug it in again."));
    m_open = true;
    return true;
}

void SimulatedMouse::detach()
{
    if (!m_attached)
        return;
    // The flags are cleared and the signal disconnected before resetLink(), so nothing emitted
    // from there can reach this object.
    m_attached = false;
    m_open = false;
    if (m_firmware) {
        disconnect(m_firmware, nullptr, this, nullptr);
        m_firmware->resetLink();
    }
}

bool SimulatedMouse::sendReport(quint8 reportId, const QByteArray &data, QString *error)
{
    if (!m_attached || !m_firmware)
        return fail(error, QStringLiteral("The mouse was unplugged; plug it in again."));
    if (!m_open)
        return fail(error, QStringLiteral("The mouse is not open."));
    // The interface has one output report: ID 0 with 64 data bytes. The
    // platform refuses anything else before it reaches the mouse.
    if (reportId != outputReportId || data.size() != reportSize) {
        const QString why = QStringLiteral("output report ID %1 with %2 data bytes; the mouse takes ID %3 with %4")
                                .arg(reportId).arg(data.size()).arg(outputReportId).arg(reportSize);
        m_firmware->recordProtocolError(data, why);
        return fail(error, why);
    }
    // True means that the frame was handed over, not that the firmware accepted its content.
    m_firmware->receiveFrame(data);
    return true;
}

} // namespace pelmar::sim
