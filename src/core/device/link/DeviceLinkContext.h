#pragma once

#include "device/hid/HidDeviceInfo.h"
#include "device/link/HidDeviceHandle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelmar {

class HidRegistry;
class PendingReply;

// The first-in first-out command queue of one address.
struct CommandQueueWrapper
{
    struct QueuedCommand
    {
        std::shared_ptr<PendingReply> res; // where the caller's reply goes
        QByteArray args;                   // the command's data bytes
    };

    bool isFlushing = false;
    QList<QueuedCommand> commandQueue;
    // Commands that have ended (answered or timed out), so that a watchdog can
    // tell a queue that drains slowly from one that hangs.
    quint64 finishedCount = 0;
};

// Everything the link keeps for one device address: made when the first
// channel for the address is made, and kept as long as the context lives.
// Running commands hold it too, so they can finish even if the context goes.
struct DeviceAddressState
{
    std::unique_ptr<HidDeviceHandle> handle;
    CommandQueueWrapper commandQueueWrapper;
    // Multi-command flows under way on this address (FlowMark).
    int runningFlows = 0;
};

// Per-address device handles, read queues and command queues. The program has
// one for its whole life; tests make a fresh one each.
class DeviceLinkContext : public QObject
{
    Q_OBJECT

public:
    // Finds the registry entry of an address; nothing for an unknown address.
    using DeviceLookup = std::function<std::optional<HidDeviceInfo>(const QString &address)>;

    explicit DeviceLinkContext(DeviceLookup lookup, QObject *parent = nullptr);
    // Looks addresses up in `registry`, which must outlive the context.
    explicit DeviceLinkContext(const HidRegistry &registry, QObject *parent = nullptr);
    ~DeviceLinkContext() override;

    // The clock that stamps buffered reports in handles made from now on.
    void setClock(LinkClock clock);

    // The state of `address`, made on first use (which opens the device);
    // nullptr when the address has no registry entry.
    std::shared_ptr<DeviceAddressState> addressState(const QString &address);
    // The handle of `address` if one has been made.
    HidDeviceHandle *handle(const QString &address) const;

private:
    DeviceLookup m_lookup;
    LinkClock m_clock;
    QHash<QString, std::shared_ptr<DeviceAddressState>> m_addresses;
};

} // namespace pelmar
