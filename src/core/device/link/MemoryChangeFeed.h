#pragma once

#include "device/link/MouseConfig.h"
#include "keys/ButtonAction.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace pelmar {

class CommandChannel;
class ConnectedMouse;

// Follows what other programs write to the mouse's memory while this program
// has it open, so that a page does not go on showing what the mouse no longer
// holds until its next change.
//
// Every program that takes the device, or counts a write, changes the lock
// file (DeviceLock), so the feed watches it, and its folder, where the file
// is made anew after it was deleted or replaced. A change of the file is only
// a hint: once the address is idle, the feed looks at the write count in the
// file without taking the device, and only when it differs from what this
// program knows (KnownMemory, which its own writes keep up to date) does it
// read the settings block and the button table again, under one hold, and
// hand on what changed. Changes that come while it reads or waits make one
// more look after it, never a second read at the same time.
class MemoryChangeFeed : public QObject
{
    Q_OBJECT

public:
    // Reads through `mouse`, whose child it is, over `channel`, its channel;
    // the device must have a lock file.
    MemoryChangeFeed(std::shared_ptr<CommandChannel> channel, ConnectedMouse &mouse);

signals:
    // What another program changed, as read again; only what differs from
    // what this program knew before.
    void settingsRead(const pelmar::MouseConfig &current);
    void buttonsRead(const pelmar::ButtonTable &current);
    // A look at the file has ended; `readAgain`: the mouse was read.
    void looked(bool readAgain);

private:
    void noteFileChanged();
    void noteFolderChanged();
    void watchFile();
    void lookWhenIdle();
    QCoro::Task<> look();
    // Reads what another program may have changed, unless this program is
    // busy with the mouse; true when it read.
    QCoro::Task<bool> readWhileIdle();
    // Tells `read` through `signal` unless it is what was known `before`;
    // false, to be read again, when this program is no longer idle.
    template<typename Value>
    bool handOn(const std::optional<Value> &read, const std::optional<Value> &before,
                void (MemoryChangeFeed::*signal)(const Value &));

    std::shared_ptr<CommandChannel> m_channel;
    QPointer<ConnectedMouse> m_mouse;
    QString m_path;
    QFileSystemWatcher m_watcher;
    // The file changed since the last look began.
    bool m_changed = false;
    bool m_looking = false;
    // A read was cut short: the next look reads and tells everything.
    bool m_showAll = false;
};

} // namespace pelmar
