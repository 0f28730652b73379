#pragma once

#include "device/hid/HidDeviceInfo.h"
#include "device/link/DeviceLock.h"
#include "device/link/HidDeviceHandle.h"
#include "device/link/IdleNotifier.h"
#include "device/link/MouseConfig.h"
#include "keys/ButtonAction.h"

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

// What this program last read from or wrote to the mouse's memory, and the
// write count of the device lock at the time (DeviceLock::generation): while
// the count has not moved, no other program has changed it since.
//
// When a write kept another program's change, `settingsAsked` (`buttonsAsked`)
// holds what this program had asked to write. Its next writes may have been
// built on that before the merged block came back to its screens: a field
// such a write leaves as it was asked is not this program's change, and the
// merged value stays.
struct KnownMemory
{
    std::optional<MouseConfig> settings;
    std::optional<MouseConfig> settingsAsked;
    quint64 settingsAt = 0;
    std::optional<ButtonTable> buttons;
    std::optional<ButtonTable> buttonsAsked;
    quint64 buttonsAt = 0;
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
    IdleNotifier idle;
    // Shared with the other programs that have the device open.
    std::shared_ptr<DeviceLock> lock;
    // The take of the lock (DeviceLock::timesTaken) whose first command has
    // run.
    quint64 lockTakeSeen = 0;
    KnownMemory known;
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
    // Where device locks are made from now on (the runtime folder unless set).
    void setLockDirectory(const QString &directory);

    // The state of `address`, made on first use (which opens the device);
    // nullptr when the address has no registry entry.
    std::shared_ptr<DeviceAddressState> addressState(const QString &address);
    // The handle of `address` if one has been made.
    HidDeviceHandle *handle(const QString &address) const;

private:
    DeviceLookup m_lookup;
    LinkClock m_clock;
    QString m_lockDirectory;
    QHash<QString, std::shared_ptr<DeviceAddressState>> m_addresses;
};

} // namespace pelmar
