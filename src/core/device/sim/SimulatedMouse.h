#pragma once

#include "device/hid/HidBackend.h"

#include <QPointer>

namespace pelmar::sim {

class MouseFirmware;

// One plugged-in appearance of a simulated mouse's configuration interface.
// When the mouse is unplugged this object stays behind detached: it cannot be
// opened, writes fail and no reports arrive. Plugging the mouse in again makes
// a new SimulatedMouse for the same firmware.
class SimulatedMouse : public HidDevice
{
    Q_OBJECT

public:
    SimulatedMouse(MouseFirmware *firmware, QString serial, QObject *parent = nullptr);

    int vendorId() const override;
    int productId() const override;
    std::optional<QString> productName() const override;
    std::optional<QList<HidCollection>> collections() const override;
    QString grantKey() const override;
    // Programs share a simulated mouse through its memory file; one without
    // a file is this program's own.
    QString lockKey() const override;

    bool isOpen() const override { return m_open; }
    bool open(QString *error) override;
    bool sendReport(quint8 reportId, const QByteArray &data, QString *error) override;

    MouseFirmware *firmware() const { return m_firmware; }
    bool isAttached() const { return m_attached; }
    // Called by the backend when the mouse is unplugged.
    void detach();

private:
    QPointer<MouseFirmware> m_firmware;
    QString m_serial;
    bool m_attached = true;
    bool m_open = false;
};

} // namespace pelmar::sim
