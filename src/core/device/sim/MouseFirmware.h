#pragma once

#include "device/sim/MacroImage.h"
#include "device/sim/MouseMemory.h"
#include "device/sim/MouseMemoryFile.h"
#include "device/sim/ReplyOutbox.h"
#include "device/sim/SimulatedMousePreset.h"
#include "device/sim/StoredSettings.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelmar::sim {

// A model of the mouse's firmware: its memory, its answers to the host's
// frames and the reports it sends of its own accord. It decodes every frame
// itself and refuses frames that break the protocol (recorded in
// protocolErrors()), so that tests catch mistakes of the host's encoders.
//
// Replies and reports leave through reportSent, always asynchronously: after
// replyLatency() measured on the steady clock (ReplyOutbox), or with no latency through a queued
// call. Pending replies are lost when the link is reset (unplugged).
class MouseFirmware : public QObject
{
    Q_OBJECT

public:
    struct ProtocolError
    {
        QByteArray frame; // the 64 data bytes as received
        QString reason;
    };

    static constexpr int defaultReplyLatencyMs = 1;

    explicit MouseFirmware(SimulatedMousePreset preset, QObject *parent = nullptr);
    ~MouseFirmware() override;

    const SimulatedMousePreset &preset() const { return m_preset; }

    // Keeps the memory in the file at `path` from now on (see MouseMemoryFile):
    // loads it when the file exists, otherwise stores the current memory there.
    // Every command reads the file's latest state first, so several processes
    // can drive one simulated mouse.
    bool attachStorage(const QString &path, QString *error);
    QString storagePath() const;

    // --- memory, as tests and tools inspect it
    const MouseMemory &memory() const { return m_memory; }
    std::optional<StoredSettings> settings() const; // std::nullopt: holds none
    QByteArray buttonTable() const { return m_memory.buttonTable; }
    QByteArray macroBank() const { return m_memory.macroBank; } // as committed
    QByteArray pendingMacroBank() const { return m_pendingMacroBank; }
    MacroImage macros() const { return MacroImage::decode(m_memory.macroBank); }
    QString firmwareVersion() const { return m_memory.firmwareVersion; }
    bool setFirmwareVersion(const QString &version); // "d.d.d"
    int activeDpiLevel() const;
    int reportRate() const;
    int lightMode() const;
    int batteryLevel() const { return m_memory.batteryLevel; }
    bool isCharging() const { return m_memory.charging; }

    // --- timing and faults
    void setReplyLatency(int ms) { m_replyLatencyMs = qMax(0, ms); }
    int replyLatency() const { return m_replyLatencyMs; }
    // Hung firmware: takes frames off the bus and does nothing with them.
    void setSilent(bool silent) { m_silent = silent; }
    // Every reply comes this much later than the latency.
    void setLateBy(int ms) { m_lateByMs = qMax(0, ms); }
    // The next reply only comes this much later than the latency.
    void delayNextReply(int ms) { m_nextReplyDelayMs = qMax(0, ms); }
    // Every reply is replaced by noise (never starting like a known report).
    void setGarbageReplies(bool garbage) { m_garbageReplies = garbage; }
    // The next `count` replies are lost; the commands still take effect.
    void dropReplies(int count) { m_repliesToDrop = qMax(0, count); }

    // --- what the user does on the mouse; each sends its report
    void pressDpiButton();              // next DPI level, status report
    void changeReportRate(int index);   // 0..3, status report
    void changeLight(int mode);         // lighting report
    void changeBattery(int level, bool charging); // battery report
    void sendStatus(int status);
    void sendMatch();

    QList<ProtocolError> protocolErrors() const { return m_protocolErrors; }
    void clearProtocolErrors() { m_protocolErrors.clear(); }
    qint64 framesReceived() const { return m_framesReceived; }

    // --- bus side, used by SimulatedMouse
    // One output report's 64 data bytes.
    void receiveFrame(const QByteArray &data);
    // A refused output report that never reached the firmware's command
    // handling (wrong report ID or size).
    void recordProtocolError(const QByteArray &frame, const QString &reason);
    // The link went down: replies not yet sent are lost.
    void resetLink() { ++m_linkGeneration; }

signals:
    // An input report (64 bytes) on its way to the host.
    void reportSent(const QByteArray &data);
    void frameReceived(const QByteArray &data);
    void protocolErrorFound(const QString &reason, const QByteArray &frame);
    void memoryChanged();

private:
    void handleFrame(const QByteArray &data);
    void refuse(const QByteArray &data, const QString &reason);
    void writeKeyTable(const QByteArray &data);
    void writeSettings(const QByteArray &data);
    void writeMacroPiece(const QByteArray &data);
    void commitMacros();

    QByteArray versionReply() const;
    QByteArray batteryReport() const;
    QByteArray keyTableReply() const;
    QByteArray settingsReply() const;
    QByteArray stateChangeReport(quint8 kind) const;
    QByteArray noise();

    void reply(QByteArray data);
    void post(const QByteArray &data, int delayMs);
    void changeMemory(const std::function<void(MouseMemory &)> &change);
    void refreshFromStorage();
    void changeSettingsByte(int dataByte, quint8 value);

    SimulatedMousePreset m_preset;
    MouseMemory m_memory;
    QByteArray m_pendingMacroBank;
    std::unique_ptr<MouseMemoryFile> m_storage;

    // What the mouse runs with while it holds no settings block.
    int m_defaultDpiLevel = 2;
    int m_defaultReportRate = 3;
    int m_defaultLight = 0;

    int m_replyLatencyMs = defaultReplyLatencyMs;
    int m_lateByMs = 0;
    int m_nextReplyDelayMs = 0;
    int m_repliesToDrop = 0;
    bool m_silent = false;
    bool m_garbageReplies = false;
    QRandomGenerator m_noise {0x5eed};

    QList<ProtocolError> m_protocolErrors;
    qint64 m_framesReceived = 0;
    quint64 m_linkGeneration = 0;
    // Replies with latency, sent on time to the microsecond.
    ReplyOutbox m_outbox{[this](const QByteArray &data, quint64 generation) {
        if (generation == m_linkGeneration)
            emit reportSent(data);
    }};
};

} // namespace pelmar::sim
