#pragma once

#include "device/hid/HidBackend.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace pelmar::test {

// 64 bytes of input report data: `leading` first, zeros after.
inline QByteArray reportData(std::initializer_list<int> leading)
{
    QByteArray data(64, '\0');
    int i = 0;
    for (int byte : leading)
        data[i++] = char(byte);
    return data;
}

// 64 bytes of input report data with `bytes` (offset, value) set.
inline QByteArray reportWith(std::initializer_list<std::pair<int, int>> bytes)
{
    QByteArray data(64, '\0');
    for (const auto &[offset, value] : bytes)
        data[offset] = char(value);
    return data;
}

// A HID device whose answers the test scripts. Each written frame may be
// answered by one input report after a delay, delivered by a timer through
// the event loop as a real bus would.
class ScriptedHidDevice : public HidDevice
{
public:
    struct Answer
    {
        QByteArray data;
        int delayMs = 0;
    };
    // Called with each written frame (report ID first, 65 bytes).
    using Responder = std::function<std::optional<Answer>(const QByteArray &frame)>;

    struct Written
    {
        QByteArray frame;
        qint64 atNs = 0; // since the device was made
    };

    explicit ScriptedHidDevice(int vendorId = 0xA8A4, int productId = 0x1001,
                               std::optional<QString> productName = QStringLiteral("Pelmar Mouse"))
        : m_vendorId(vendorId)
        , m_productId(productId)
        , m_productName(std::move(productName))
    {
        m_clock.start();
    }

    int vendorId() const override { return m_vendorId; }
    int productId() const override { return m_productId; }
    std::optional<QString> productName() const override { return m_productName; }
    std::optional<QList<HidCollection>> collections() const override { return QList<HidCollection>{{0xFF01, 0x10}}; }
    QString grantKey() const override { return QStringLiteral("scripted"); }

    bool isOpen() const override { return m_open; }
    bool open(QString *error) override
    {
        ++openCalls;
        if (!openError.isEmpty()) {
            *error = openError;
            return false;
        }
        m_open = true;
        return true;
    }

    bool sendReport(quint8 reportId, const QByteArray &data, QString *error) override
    {
        if (unplugged) {
            *error = QStringLiteral("The device has been unplugged.");
            return false;
        }
        const QByteArray frame = QByteArray(1, char(reportId)) + data;
        written.append({frame, m_clock.nsecsElapsed()});
        if (responder) {
            if (std::optional<Answer> answer = responder(frame))
                sendAfter(answer->delayMs, answer->data);
        }
        return true;
    }

    // An input report after `ms` milliseconds.
    void sendAfter(int ms, const QByteArray &data)
    {
        QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, data] { sendNow(data); });
    }
    void sendNow(const QByteArray &data) { deliverInputReport(data); }

    // Answers every frame with `data` after `delayMs`.
    void answerEveryFrame(const QByteArray &data, int delayMs = 0)
    {
        responder = [data, delayMs](const QByteArray &) { return Answer{data, delayMs}; };
    }
    // Answers every frame with 170 and the frame's command code, like a write acknowledgement.
    void acknowledgeEveryFrame(int delayMs = 0)
    {
        responder = [delayMs](const QByteArray &frame) {
            return Answer{reportData({0xAA, quint8(frame.at(2))}), delayMs};
        };
    }

    QList<QByteArray> frames() const
    {
        QList<QByteArray> result;
        for (const Written &w : written)
            result.append(w.frame);
        return result;
    }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }

    Responder responder;
    QList<Written> written;
    QString openError;
    bool unplugged = false;
    int openCalls = 0;

private:
    int m_vendorId;
    int m_productId;
    std::optional<QString> m_productName;
    bool m_open = false;
    QElapsedTimer m_clock;
};

} // namespace pelmar::test
