#pragma once

#include "device/hid/HidBackend.h"

#include <QHash>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace pelmar::ctl {

// Sits between the program and a HID device: passes everything through,
// counts the input reports, and with tracing on prints every output frame
// ("> " + report ID and data) and input report ("< " + data) on stderr, and
// "< timeout" when no report came within the reply time after a frame.
class TappedDevice : public HidDevice
{
    Q_OBJECT

public:
    TappedDevice(HidDevicePtr inner, bool trace, std::chrono::milliseconds replyTimeout);

    int vendorId() const override { return m_inner->vendorId(); }
    int productId() const override { return m_inner->productId(); }
    std::optional<QString> productName() const override { return m_inner->productName(); }
    std::optional<QList<HidCollection>> collections() const override { return m_inner->collections(); }
    QString grantKey() const override { return m_inner->grantKey(); }
    QString lockKey() const override { return m_inner->lockKey(); }
    bool sharesInputReports() const override { return m_inner->sharesInputReports(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool open(QString *error) override { return m_inner->open(error); }
    bool sendReport(quint8 reportId, const QByteArray &data, QString *error) override;
    void requestCatchUp() override { m_inner->requestCatchUp(); }

    const HidDevicePtr &inner() const { return m_inner; }
    qint64 reportsReceived() const { return m_reportsReceived; }
    // Frames after which no report came within the reply time.
    qint64 framesUnanswered() const { return m_framesUnanswered; }

private:
    void onInputReport(const QByteArray &data);

    HidDevicePtr m_inner;
    bool m_trace;
    QTimer m_replyWait;
    qint64 m_reportsReceived = 0;
    qint64 m_framesUnanswered = 0;
};

// The backend seen through TappedDevice: one tapped object per device object.
class TappedBackend : public HidBackend
{
    Q_OBJECT

public:
    TappedBackend(HidBackend &inner, bool trace, std::chrono::milliseconds replyTimeout);

    QList<HidDevicePtr> enumerate() override;
    // The tapped object of `device` (made on first sight).
    std::shared_ptr<TappedDevice> tapped(const HidDevicePtr &device);
    // Input reports received from every device so far.
    qint64 reportsReceived() const;
    // Frames to any device that went unanswered so far.
    qint64 framesUnanswered() const;

private:
    HidBackend &m_inner;
    bool m_trace;
    std::chrono::milliseconds m_replyTimeout;
    QHash<HidDevice *, std::shared_ptr<TappedDevice>> m_tapped;
};

// "aa 08 01": each byte two lowercase hex digits, single spaces between.
QByteArray hexBytes(const QByteArray &bytes);

} // namespace pelmar::ctl
