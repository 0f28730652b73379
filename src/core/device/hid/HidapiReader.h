#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

struct hid_device_;
typedef struct hid_device_ hid_device;

namespace pelmar {

// The reading side of one open device: a thread that waits for input reports
// and hands each one, copied, to the main thread through reportRead(). It only
// moves bytes. It owns its hidapi handle, which no other thread touches.
class HidapiReader : public QThread
{
    Q_OBJECT

public:
    // How long one read waits before the stop flag is looked at again.
    static constexpr int readTimeoutMs = 100;
    // After a failed read, wait this long (or until stopped) before retrying.
    static constexpr int retryDelayMs = 100;

    // `threadName` shows in debuggers and `top -H`; `stripReportId` drops the
    // leading report ID byte of devices that number their reports.
    HidapiReader(hid_device *handle, const QString &threadName, bool stripReportId);
    ~HidapiReader() override;

    // Stops the loop, joins the thread, then closes the handle. Idempotent.
    void stop();
    // caughtUp() follows once the thread has found nothing more to read.
    void requestCatchUp() { m_catchUp = true; }

signals:
    // Emitted on the reader thread; connect with a queued connection.
    void reportRead(const QByteArray &data);
    // After every report read before it; see requestCatchUp().
    void caughtUp();

protected:
    void run() override;

private:
    bool waitForStop(int ms);

    hid_device *m_handle;
    const bool m_stripReportId;
    std::mutex m_mutex;
    std::condition_variable m_stopRequested;
    bool m_stop = false;
    std::atomic<bool> m_catchUp = false;
};

} // namespace pelmar
