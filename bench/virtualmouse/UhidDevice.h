#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace pelmar::virtualmouse {

// What the kernel is told about one HID device.
struct UhidDescription
{
    QString name;       // the product name programs see
    QString phys;       // interfaces of one mouse share it
    QString uniq;       // serial number
    int vendorId = 0;
    int productId = 0;
    QByteArray reportDescriptor;
};

// One HID device made in the kernel through /dev/uhid: it exists from
// create() until destroy() or this object goes. Output reports the kernel
// hands over arrive as outputReport; inputs go the other way with sendInput.
class UhidDevice : public QObject
{
    Q_OBJECT

public:
    explicit UhidDevice(UhidDescription description, QObject *parent = nullptr);
    ~UhidDevice() override;

    bool create(QString *error);
    void destroy();
    bool isCreated() const { return m_fd >= 0; }

    // One input report (no report ID: the descriptors here use none).
    bool sendInput(const QByteArray &data);

signals:
    // One output report's data, without a report number.
    void outputReport(const QByteArray &data);
    void opened();
    void closed();

private:
    void readEvent();
    void refuseReport(quint32 replyType, quint32 id);

    UhidDescription m_description;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The configuration interface: usage page 0xFF01, usage 0x10, 64-byte input
// and output reports, no report IDs.
QByteArray configurationDescriptor();
// A boot-protocol mouse: three buttons, X, Y and a wheel.
QByteArray bootMouseDescriptor();
// A boot-protocol keyboard: modifiers, LEDs, six keys.
QByteArray bootKeyboardDescriptor();
// A keyboard's own settings interface: vendor-defined like the mouse's, but
// usage page 0xFF00, usage 0x01.
QByteArray keyboardSettingsDescriptor();

} // namespace pelmar::virtualmouse
