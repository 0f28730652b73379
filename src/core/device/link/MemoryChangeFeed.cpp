#include "device/link/MemoryChangeFeed.h"

#include "common/Logging.h"
#include "device/link/CommandChannel.h"
#include "device/link/ConnectedMouse.h"

#include <QFileInfo>

namespace pelmar {

MemoryChangeFeed::MemoryChangeFeed(std::shared_ptr<CommandChannel> channel, ConnectedMouse &mouse)
    : QObject(&mouse)
    , m_channel(std::move(channel))
    , m_mouse(&mouse)
    , m_path(m_channel->lock().filePath())
{
    Q_ASSERT(!m_path.isEmpty());
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &MemoryChangeFeed::noteFileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &MemoryChangeFeed::noteFolderChanged);
    // Queued: the address falls idle inside the drain loop or as a flow ends,
    // and a look may send commands of its own.
    connect(&m_channel->idleNotifier(), &IdleNotifier::becameIdle, this, &MemoryChangeFeed::lookWhenIdle,
            Qt::QueuedConnection);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.addPath(folder))
        qCWarning(lcMouse).noquote() << "cannot watch" << folder << "- changes by other programs show only after a write";
    watchFile();
}

void MemoryChangeFeed::noteFileChanged()
{
    m_changed = true;
    lookWhenIdle();
}

void MemoryChangeFeed::noteFolderChanged()
{
    // The file may have been made, deleted or replaced: a watch stays with
    // the file it was put on, not with the path.
    watchFile();
    if (m_watcher.files().contains(m_path))
        noteFileChanged();
}

void MemoryChangeFeed::watchFile()
{
    m_watcher.removePath(m_path);
    if (QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void MemoryChangeFeed::lookWhenIdle()
{
    if (m_changed && !m_looking && m_channel->isIdle())
        look();
}

template<typename Value>
bool MemoryChangeFeed::handOn(const std::optional<Value> &read, const std::optional<Value> &before,
                              void (MemoryChangeFeed::*signal)(const Value &))
{
    if (!read)
        return true;
    // Something of this program began while the feed read (a page's write, a
    // profile it sends): the screens already show what that writes, and the
    // mouse's earlier state must not cover it. Everything is read and shown
    // again after it.
    if (!m_channel->isIdle()) {
        m_showAll = true;
        m_changed = true;
        return false;
    }
    if (read != before)
        emit(this->*signal)(*read);
    return true;
}

QCoro::Task<> MemoryChangeFeed::look()
{
    const QPointer<MemoryChangeFeed> self(this);
    const std::shared_ptr<CommandChannel> channel = m_channel;
    m_looking = true;
    m_changed = false;

    // Most changes of the file are takes, this program's own among them, and
    // its own writes: nothing to read.
    const std::optional<quint64> generation = co_await channel->lock().currentGeneration();
    const KnownMemory &known = channel->known();
    const bool written = !generation || *generation != known.settingsAt || *generation != known.buttonsAt;
    bool readAgain = false;
    if (self && (written || m_showAll))
        readAgain = co_await self->readWhileIdle();
    if (!self)
        co_return;
    m_looking = false;
    emit looked(readAgain);
    // What changed meanwhile is looked at once the address is idle again.
    lookWhenIdle();
}

QCoro::Task<bool> MemoryChangeFeed::readWhileIdle()
{
    const QPointer<MemoryChangeFeed> self(this);
    const std::shared_ptr<CommandChannel> channel = m_channel;
    // Under one hold, so that the block and the table are read as one state
    // of the mouse. This program's flows and commands go first; the feed
    // waits for them, and has waited for the other program, too.
    if (!channel->isIdle()) {
        m_changed = true;
        co_return false;
    }
    const DeviceLock::Hold hold = co_await channel->lock().hold();
    if (!self)
        co_return false;
    if (!channel->isIdle()) {
        m_changed = true;
        co_return false;
    }
    const KnownMemory before = channel->known();
    const quint64 now = channel->lock().generation();
    const bool showAll = std::exchange(m_showAll, false);
    qCDebug(lcMouse) << "another program wrote to the mouse; reading it again";
    if (showAll || before.settingsAt != now) {
        const std::optional<MouseConfig> settings = co_await m_mouse->getMouseConfigInfo();
        if (!self || !handOn(settings, showAll ? std::nullopt : before.settings, &MemoryChangeFeed::settingsRead))
            co_return true;
    }
    if (self && (showAll || before.buttonsAt != now)) {
        const std::optional<ButtonTable> buttons = co_await m_mouse->getMouseKeys();
        if (self)
            handOn(buttons, showAll ? std::nullopt : before.buttons, &MemoryChangeFeed::buttonsRead);
    }
    co_return true;
}

} // namespace pelmar
