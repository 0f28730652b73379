#pragma once

#include "device/link/DeviceLinkContext.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace pelmar {

class HidDeviceHandle;

// Held by a flow of several commands (connecting, a restore, a macro upload)
// while it runs, so that work that would only slip in between its commands,
// such as the background battery query, waits until it ends.
class FlowMark
{
public:
    explicit FlowMark(std::shared_ptr<DeviceAddressState> state);
    ~FlowMark();
    FlowMark(const FlowMark &) = delete;
    FlowMark &operator=(const FlowMark &) = delete;

private:
    std::shared_ptr<DeviceAddressState> m_state;
};

// One ordered request/reply stream to a device address. Every command is a
// 65-byte frame; the channel writes it, waits for the next input report as its
// reply (at most the reply time-out) and only then writes the next command of
// the same address. Channels of one address share its queue and handle.
class CommandChannel
{
public:
    // Nothing when the address has no registry entry: a channel always has a
    // device handle, so running a command cannot fail.
    static std::shared_ptr<CommandChannel> create(DeviceLinkContext &context, const QString &address);

    explicit CommandChannel(std::shared_ptr<DeviceAddressState> state);

    const QString &address() const;

    // Queues one command (its data bytes, report ID first) and finishes when
    // it has been written and its reply read. The reply is the next input
    // report's 64 data bytes, or empty when none came in time; reports the
    // mouse sends of its own accord are passed over (only the battery query
    // takes the battery report as its reply). A failed write
    // is logged here and never reaches the caller; its command then ends like
    // one the device did not answer.
    QCoro::Task<QByteArray> sendDeviceData(QByteArray data = {});

    HidDeviceHandle &getHID() const;
    int getVendorIdId() const;
    int getProductId() const;

    // The drain loop; returns at once when the queue is already being drained.
    QCoro::Task<> flushQueue();
    // Writes one command as a zero-filled 65-byte frame and reads its reply,
    // bypassing the queue.
    QCoro::Task<QByteArray> webhid_write_command(QByteArray data);
    QCoro::Task<QByteArray> webhid_read_command();

    const CommandQueueWrapper &commandQueueWrapper() const;

    // The lock that keeps other programs off the device; every command holds
    // it from its write until its reply. A flow that reads and then writes
    // what it read holds it throughout.
    DeviceLock &lock() const;
    // What this program last read from or wrote to the device's memory.
    KnownMemory &known() const;
    // Counts a write of this program to the device's memory (under a hold of
    // the lock); what it knew before the write stays known.
    void noteMemoryWrite() const;

    // Marks a flow on this address until the returned mark is destroyed.
    [[nodiscard]] FlowMark markFlow() const;
    // No flow is marked and no command is queued or waiting for its reply.
    bool isIdle() const;
    // Tells when the address falls idle.
    IdleNotifier &idleNotifier() const;

private:
    std::shared_ptr<DeviceAddressState> m_state;
};

} // namespace pelmar
