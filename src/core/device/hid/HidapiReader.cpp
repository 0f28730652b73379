#include "device/hid/HidapiReader.h"

#include "common/Logging.h"

#include <hidapi.h>

#include <array>

namespace pelmar {

namespace {

// The largest report hidraw delivers.
constexpr size_t maxReportSize = 4096;

QString lastError(hid_device *handle)
{
    const wchar_t *text = hid_error(handle);
    return text ? QString::fromWCharArray(text) : QStringLiteral("unknown error");
}

} // namespace

HidapiReader::HidapiReader(hid_device *handle, const QString &threadName, bool stripReportId)
    : m_handle(handle)
    , m_stripReportId(stripReportId)
{
    setObjectName(threadName);
}

HidapiReader::~HidapiReader()
{
    stop();
}

void HidapiReader::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopRequested.notify_all();
    wait();
    if (m_handle) {
        hid_close(m_handle);
        m_handle = nullptr;
    }
}

bool HidapiReader::waitForStop(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_stopRequested.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void HidapiReader::run()
{
    std::array<unsigned char, maxReportSize> buffer{};
    bool errorReported = false;
    while (!waitForStop(0)) {
        // While a catch-up is asked for, read without waiting until nothing is left.
        const int length = hid_read_timeout(m_handle, buffer.data(), buffer.size(), m_catchUp ? 0 : readTimeoutMs);
        if (length < 0) {
            // A failing device fails every read; say so once, not ten times a second.
            if (!errorReported) {
                qCWarning(lcHid).noquote() << objectName() << "read failed:" << lastError(m_handle);
                errorReported = true;
            }
            waitForStop(retryDelayMs);
            continue;
        }
        errorReported = false;
        if (length == 0) {
            // Nothing was waiting, however long this read began before the request.
            if (m_catchUp.exchange(false))
                emit caughtUp();
            continue;
        }
        const int skip = m_stripReportId ? 1 : 0;
        // QByteArray copies the bytes, so the buffer is free for the next read.
        emit reportRead(QByteArray(reinterpret_cast<const char *>(buffer.data()) + skip, length - skip));
    }
}

} // namespace pelmar
