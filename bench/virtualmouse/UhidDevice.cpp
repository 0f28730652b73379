#include "UhidDevice.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/uhid.h>
#include <unistd.h>

namespace pelmar::virtualmouse {

namespace {

constexpr int dataSize = 64;
constexpr int usbBus = 0x03;

bool writeEvent(int fd, const uhid_event &event)
{
    const ssize_t written = ::write(fd, &event, sizeof event);
    return written == ssize_t(sizeof event);
}

void copyText(char *target, size_t size, const QString &text)
{
    const QByteArray bytes = text.toUtf8().left(qsizetype(size) - 1);
    std::memcpy(target, bytes.constData(), size_t(bytes.size()));
}

} // namespace

QByteArray configurationDescriptor()
{
    static const unsigned char bytes[] = {
        0x06, 0x01, 0xFF, // Usage Page (0xFF01)
        0x09, 0x10,       // Usage (0x10)
        0xA1, 0x01,       // Collection (Application)
        0x15, 0x00,       //   Logical Minimum (0)
        0x26, 0xFF, 0x00, //   Logical Maximum (255)
        0x75, 0x08,       //   Report Size (8)
        0x95, dataSize,   //   Report Count (64)
        0x09, 0x10,       //   Usage (0x10)
        0x81, 0x02,       //   Input (Data, Variable, Absolute)
        0x95, dataSize,   //   Report Count (64)
        0x09, 0x10,       //   Usage (0x10)
        0x91, 0x02,       //   Output (Data, Variable, Absolute)
        0xC0,             // End Collection
    };
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

QByteArray bootMouseDescriptor()
{
    static const unsigned char bytes[] = {
        0x05, 0x01, // Usage Page (Generic Desktop)
        0x09, 0x02, // Usage (Mouse)
        0xA1, 0x01, // Collection (Application)
        0x09, 0x01, //   Usage (Pointer)
        0xA1, 0x00, //   Collection (Physical)
        0x05, 0x09, //     Usage Page (Button)
        0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01,
        0x81, 0x02, //     Input (Data, Variable, Absolute): three buttons
        0x95, 0x01, 0x75, 0x05,
        0x81, 0x01, //     Input (Constant): padding
        0x05, 0x01, //     Usage Page (Generic Desktop)
        0x09, 0x30, 0x09, 0x31, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03,
        0x81, 0x06, //     Input (Data, Variable, Relative): X, Y, wheel
        0xC0,       //   End Collection
        0xC0,       // End Collection
    };
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

QByteArray bootKeyboardDescriptor()
{
    static const unsigned char bytes[] = {
        0x05, 0x01, // Usage Page (Generic Desktop)
        0x09, 0x06, // Usage (Keyboard)
        0xA1, 0x01, // Collection (Application)
        0x05, 0x07, //   Usage Page (Keyboard)
        0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,
        0x81, 0x02, //   Input (Data, Variable, Absolute): modifiers
        0x95, 0x01, 0x75, 0x08,
        0x81, 0x01, //   Input (Constant): reserved byte
        0x05, 0x08, //   Usage Page (LEDs)
        0x19, 0x01, 0x29, 0x05, 0x95, 0x05, 0x75, 0x01,
        0x91, 0x02, //   Output (Data, Variable, Absolute): LEDs
        0x95, 0x01, 0x75, 0x03,
        0x91, 0x01, //   Output (Constant): padding
        0x05, 0x07, //   Usage Page (Keyboard)
        0x19, 0x00, 0x29, 0x65, 0x15, 0x00, 0x25, 0x65, 0x75, 0x08, 0x95, 0x06,
        0x81, 0x00, //   Input (Data, Array): six keys
        0xC0,       // End Collection
    };
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

QByteArray keyboardSettingsDescriptor()
{
    static const unsigned char bytes[] = {
        0x06, 0x00, 0xFF, // Usage Page (0xFF00)
        0x09, 0x01,       // Usage (0x01)
        0xA1, 0x01,       // Collection (Application)
        0x15, 0x00,       //   Logical Minimum (0)
        0x26, 0xFF, 0x00, //   Logical Maximum (255)
        0x75, 0x08,       //   Report Size (8)
        0x95, 0x20,       //   Report Count (32)
        0x09, 0x01,       //   Usage (0x01)
        0x81, 0x02,       //   Input (Data, Variable, Absolute)
        0x95, 0x20,       //   Report Count (32)
        0x09, 0x01,       //   Usage (0x01)
        0x91, 0x02,       //   Output (Data, Variable, Absolute)
        0xC0,             // End Collection
    };
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

UhidDevice::UhidDevice(UhidDescription description, QObject *parent)
    : QObject(parent)
    , m_description(std::move(description))
{
}

UhidDevice::~UhidDevice()
{
    destroy();
}

bool UhidDevice::create(QString *error)
{
    if (isCreated())
        return true;
    const int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = QStringLiteral("cannot open /dev/uhid: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    uhid_event event{};
    event.type = UHID_CREATE2;
    uhid_create2_req &create = event.u.create2;
    copyText(reinterpret_cast<char *>(create.name), sizeof create.name, m_description.name);
    copyText(reinterpret_cast<char *>(create.phys), sizeof create.phys, m_description.phys);
    copyText(reinterpret_cast<char *>(create.uniq), sizeof create.uniq, m_description.uniq);
    create.rd_size = quint16(m_description.reportDescriptor.size());
    create.bus = usbBus;
    create.vendor = quint32(m_description.vendorId);
    create.product = quint32(m_description.productId);
    std::memcpy(create.rd_data, m_description.reportDescriptor.constData(), size_t(create.rd_size));
    if (!writeEvent(fd, event)) {
        *error = QStringLiteral("cannot create the HID device: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UhidDevice::readEvent);
    return true;
}

void UhidDevice::destroy()
{
    if (!isCreated())
        return;
    m_notifier.reset();
    uhid_event event{};
    event.type = UHID_DESTROY;
    writeEvent(m_fd, event);
    ::close(m_fd);
    m_fd = -1;
}

bool UhidDevice::sendInput(const QByteArray &data)
{
    if (!isCreated())
        return false;
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = quint16(qMin<qsizetype>(data.size(), UHID_DATA_MAX));
    std::memcpy(event.u.input2.data, data.constData(), event.u.input2.size);
    return writeEvent(m_fd, event);
}

void UhidDevice::refuseReport(quint32 replyType, quint32 id)
{
    // The two replies begin alike: request id, then the error.
    uhid_event reply{};
    reply.type = replyType;
    reply.u.get_report_reply.id = id;
    reply.u.get_report_reply.err = EIO;
    writeEvent(m_fd, reply);
}

void UhidDevice::readEvent()
{
    for (;;) {
        uhid_event event{};
        const ssize_t length = ::read(m_fd, &event, sizeof event);
        if (length <= 0)
            return;
        switch (event.type) {
        case UHID_OPEN:
            emit opened();
            break;
        case UHID_CLOSE:
            emit closed();
            break;
        case UHID_OUTPUT: {
            QByteArray data(reinterpret_cast<const char *>(event.u.output.data), event.u.output.size);
            // hidraw passes the report number of an unnumbered report on as
            // it is (0, then the 64 data bytes), where a USB mouse's driver
            // takes it off; take it off here too.
            if (data.size() == dataSize + 1 && data.at(0) == 0)
                data.remove(0, 1);
            emit outputReport(data);
            break;
        }
        // Feature reports: this mouse has none.
        case UHID_GET_REPORT:
            refuseReport(UHID_GET_REPORT_REPLY, event.u.get_report.id);
            break;
        case UHID_SET_REPORT:
            refuseReport(UHID_SET_REPORT_REPLY, event.u.set_report.id);
            break;
        default:
            break;
        }
    }
}

} // namespace pelmar::virtualmouse
