/*
 * Wraps a HID backend and its devices so that traffic can be counted and traced while it passes
 * through. TappedBackend hands out a TappedDevice wherever the inner backend would give its own
 * device, both when enumerating and in its signals. Each TappedDevice starts a timer on sending
 * and stops it on the next input report; the backend's totals are sums over these objects.
 */
#include "WireTap.h"

namespace pelmar::ctl {
namespace {

void traceLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

QByteArray hexBytes(const QByteArray &bytes)
{
    return bytes.toHex(' ');
}

TappedDevice::TappedDevice(HidDevicePtr inner, bool trace, std::chrono::milliseconds replyTimeout)
    : m_inner(std::move(inner))
    , m_trace(trace)
{
    // One single-shot timer serves the whole device: a new frame restarts the wait, and any input
    // report ends it, whatever its content.
    m_replyWait.setSingleShot(true);
    m_replyWait.setTimerType(Qt::PreciseTimer);
    m_replyWait.setInterval(replyTimeout);
    connect(&m_replyWait, &QTimer::timeout, this, [this] {
        ++m_framesUnanswered;
        if (m_trace)
            traceLine("< timeout");
    });
    connect(m_inner.get(), &HidDevice::inputReport, this, &TappedDevice::onInputReport);
    connect(m_inner.get(), &HidDevice::caughtUp, this, &HidDevice::caughtUp);
}

bool TappedDevice::sendReport(quint8 reportId, const QByteArray &data, QString *error)
{
    // The report ID goes in front of the data, so ID 5 with data 08 01 is traced as "> 05 08 01".
    if (m_trace)
        traceLine("> " + hexBytes(char(reportId) + data));
    // Started before the send, so that a report delivered while sendReport is still running finds
    // a wait to stop.
    m_replyWait.start();
    return m_inner->sendReport(reportId, data, error);
}

void TappedDevice::onInputReport(const QByteArray &data)
{
    ++m_reportsReceived;
    m_replyWait.stop();
    if (m_trace)
        traceLine("< " + hexBytes(data));
    deliverInputReport(data);
}

TappedBackend::TappedBackend(HidBackend &inner, bool trace, std::chrono::milliseconds replyTimeout)
    : m_inner(inner)
    , m_trace(trace)
    , m_replyTimeout(replyTimeout)
{
    connect(&inner, &HidBackend::deviceConnected, this,
            [this](const HidDevicePtr &device) { emit deviceConnected(tapped(device)); });
    connect(&inner, &HidBackend::deviceDisconnected, this,
            [this](const HidDevicePtr &device) { emit deviceDisconnected(tapped(device)); });
}

std::shared_ptr<TappedDevice> TappedBackend::tapped(const HidDevicePtr &device)
{
    // The key is the inner device's address. The entry keeps that device alive through its own
    // pointer, so the address cannot be reused by another device while the entry exists. Entries
    // stay after a disconnect, which gives the disconnect signal the same object as the connect
    // signal and keeps old counts in the totals.
    auto &entry = m_tapped[device.get()];
    if (!entry)
        entry = std::make_shared<TappedDevice>(device, m_trace, m_replyTimeout);
    return entry;
}

QList<HidDevicePtr> TappedBackend::enumerate()
{
    QList<HidDevicePtr> devices;
    for (const HidDevicePtr &device : m_inner.enumerate())
        devices.append(tapped(device));
    return devices;
}

qint64 TappedBackend::reportsReceived() const
{
    qint64 total = 0;
    for (const auto &device : m_tapped)
        total += device->reportsReceived();
    return total;
}

qint64 TappedBackend::framesUnanswered() const
{
    qint64 total = 0;
    for (const auto &device : m_tapped)
        total += device->framesUnanswered();
    return total;
}

} // namespace pelmar::ctl
