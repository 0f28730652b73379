#pragma once

#include "device/hid/HidDeviceInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pelmar {

// Milliseconds on a clock that never runs backwards.
using LinkClock = std::function<qint64()>;
LinkClock steadyLinkClock();

// The opened device of one address, with the read queue that turns its stream
// of input reports into replies. One per address for the life of the program;
// the device is opened when the handle is made and never closed here.
class HidDeviceHandle : public QObject
{
    Q_OBJECT

public:
    using ReportReader = std::function<void(const QByteArray &data)>;
    using ReportHandler = std::function<void(const QByteArray &data)>;
    // Tells whether a report can be the awaited reply.
    using ReplyFilter = std::function<bool(const QByteArray &data)>;

    struct BufferedReport
    {
        qint64 currTime = 0;
        QByteArray message;
    };

    explicit HidDeviceHandle(HidDeviceInfo entry, LinkClock clock = steadyLinkClock(),
                             QObject *parent = nullptr);

    int vendorId() const { return m_hidDevice.vendorId; }
    int productId() const { return m_hidDevice.productId; }
    const std::optional<QString> &productName() const { return m_hidDevice.productName; }
    const QString &address() const { return m_hidDevice.address; }
    const HidDeviceInfo &hidDevice() const { return m_hidDevice; }

    // Opens the platform device unless it is open already. A failure is
    // logged and remembered: the handle stays usable, but every later write
    // fails with the same error.
    void open();
    bool isOpen() const;

    // Puts `handler` into the single report-handler slot, replacing any handler
    // there. Every input report reaches both the read queue and this handler.
    void addListeners(ReportHandler handler);

    // One untimed read: drops pending readers and every buffered report that
    // arrived before now, then hands `callback` the first remaining report, or
    // the next one to arrive.
    void read(ReportReader callback);
    // Ends once every report the device had received when this was called
    // has been handed out (HidDevice::requestCatchUp), or after the reply
    // time-out at most.
    QCoro::Task<> catchUp();
    // Whether every program with the device open gets its reports
    // (HidDevice::sharesInputReports).
    bool sharesInputReports() const { return m_hidDevice._device && m_hidDevice._device->sharesInputReports(); }
    // Drops every buffered report.
    void dropBufferedReports() { m_bufferedReports.clear(); }
    // Drops buffered reports that arrived before `time` (same clock as now()).
    void fastForwardGlobalBuffer(qint64 time);
    // One read raced against the reply time-out: the reply's data bytes, or an
    // empty array when the time ran out. A reader that lost the race stays
    // pending and swallows the next report, so a late reply is never taken as
    // the reply of a later command. Reports that `isReply` rejects are passed
    // over (they still reach the report handler) and the read goes on.
    QCoro::Task<QByteArray> readP(ReplyFilter isReply = {});

    // Sends `frame` as one output report: report ID = frame byte 0, data = the
    // remaining bytes. Returns false and sets *error on failure.
    bool hid_write(const QByteArray &frame, QString *error);

    qint64 now() const { return m_clock(); }
    const QList<BufferedReport> &bufferedReports() const { return m_bufferedReports; }
    qsizetype pendingReaderCount() const { return m_pendingReaders.size(); }

private:
    void setupListeners();
    void onInputReport(const QByteArray &data);

    HidDeviceInfo m_hidDevice;
    LinkClock m_clock;
    std::optional<QString> m_openError;
    bool m_listening = false;
    QList<BufferedReport> m_bufferedReports;
    QList<ReportReader> m_pendingReaders;
    ReportHandler m_reportHandler;
};

} // namespace pelmar
