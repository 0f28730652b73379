#include "device/link/HidDeviceHandle.h"

#include "common/Logging.h"
#include "device/link/MouseProtocol.h"
#include "device/link/PendingReply.h"

#include <chrono>
#include <memory>

namespace pelmar {

LinkClock steadyLinkClock()
{
    return [] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

HidDeviceHandle::HidDeviceHandle(HidDeviceInfo entry, LinkClock clock, QObject *parent)
    : QObject(parent)
    , m_hidDevice(std::move(entry))
    , m_clock(std::move(clock))
{
    // The queue listener is installed once for the life of the handle, even
    // when the device was opened elsewhere: without it no read would ever end
    // with a reply.
    setupListeners();
    open();
}

void HidDeviceHandle::open()
{
    HidDevice *device = m_hidDevice._device.get();
    if (!device || device->isOpen())
        return;
    QString error;
    if (device->open(&error)) {
        m_openError.reset();
        return;
    }
    if (error.isEmpty())
        error = QStringLiteral("The device could not be opened.");
    m_openError = error;
    qCWarning(lcHid).noquote() << "open failed:" << m_hidDevice.address << error;
}

bool HidDeviceHandle::isOpen() const
{
    return m_hidDevice._device && m_hidDevice._device->isOpen();
}

void HidDeviceHandle::setupListeners()
{
    if (m_listening || !m_hidDevice._device)
        return;
    connect(m_hidDevice._device.get(), &HidDevice::inputReport, this, &HidDeviceHandle::onInputReport);
    m_listening = true;
}

void HidDeviceHandle::addListeners(ReportHandler handler)
{
    m_reportHandler = std::move(handler);
}

void HidDeviceHandle::onInputReport(const QByteArray &data)
{
    if (!m_pendingReaders.isEmpty())
        m_pendingReaders.takeFirst()(data);
    else
        m_bufferedReports.append({now(), data});

    if (m_reportHandler) {
        // The handler may replace itself; keep the running one alive.
        const ReportHandler handler = m_reportHandler;
        handler(data);
    }
}

void HidDeviceHandle::read(ReportReader callback)
{
    // A reader left behind by a timed-out read goes here.
    m_pendingReaders.clear();
    fastForwardGlobalBuffer(now());
    if (!m_bufferedReports.isEmpty()) {
        callback(m_bufferedReports.takeFirst().message);
        return;
    }
    m_pendingReaders.append(std::move(callback));
}

void HidDeviceHandle::fastForwardGlobalBuffer(qint64 time)
{
    while (!m_bufferedReports.isEmpty() && m_bufferedReports.constFirst().currTime < time)
        m_bufferedReports.removeFirst();
}

QCoro::Task<QByteArray> HidDeviceHandle::readP(ReplyFilter isReply)
{
    auto pending = std::make_shared<PendingReply>();
    pending->expireAfter(protocol::replyTimeout);
    // Only this handle runs the reader (from its pending list), so `this` is
    // alive whenever it runs; a passed-over report puts it back in front.
    auto reader = std::make_shared<ReportReader>();
    *reader = [this, pending, isReply, weakReader = std::weak_ptr<ReportReader>(reader)](const QByteArray &data) {
        if (pending->isSettled()) {
            qCDebug(lcHid) << "late report dropped:" << data.toHex(' ');
            return;
        }
        if (isReply && !isReply(data)) {
            qCDebug(lcHid) << "report passed over while waiting for a reply:" << data.toHex(' ');
            if (auto again = weakReader.lock())
                m_pendingReaders.prepend(*again);
            return;
        }
        pending->settle(data);
    };
    read(*reader);
    // Nothing of this handle is touched after the wait: the handle may be gone.
    co_return co_await pending->reply();
}

QCoro::Task<> HidDeviceHandle::catchUp()
{
    HidDevice *device = m_hidDevice._device.get();
    if (!device || !device->isOpen())
        co_return;
    auto pending = std::make_shared<PendingReply>();
    pending->expireAfter(protocol::replyTimeout);
    const QMetaObject::Connection caughtUp =
        connect(device, &HidDevice::caughtUp, pending.get(), [pending] { pending->settle({}); });
    device->requestCatchUp();
    co_await pending->reply();
    disconnect(caughtUp);
}

bool HidDeviceHandle::hid_write(const QByteArray &frame, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!m_hidDevice._device)
        return fail(QStringLiteral("No device for address %1.").arg(m_hidDevice.address));
    if (m_openError)
        return fail(*m_openError);
    if (frame.isEmpty())
        return fail(QStringLiteral("An output report needs at least its report ID."));
    return m_hidDevice._device->sendReport(quint8(frame.at(0)), frame.mid(1), error);
}

} // namespace pelmar
