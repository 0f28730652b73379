#include "device/link/CommandChannel.h"

#include "common/Logging.h"
#include "device/link/DeviceReport.h"
#include "device/link/HidDeviceHandle.h"
#include "device/link/MouseProtocol.h"
#include "device/link/PendingReply.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace pelmar {

namespace {

bool addressIsIdle(const DeviceAddressState &state)
{
    const CommandQueueWrapper &queue = state.commandQueueWrapper;
    return state.runningFlows == 0 && !queue.isFlushing && queue.commandQueue.isEmpty();
}

void announceIfIdle(DeviceAddressState &state)
{
    if (addressIsIdle(state))
        emit state.idle.becameIdle();
}

// These coroutines hold the address state themselves: a command that is under
// way finishes even when every channel object of its address is gone.

// The mouse's own reports (DPI, lighting, battery and status changes, match)
// can arrive while a command waits; taking one as the reply would make the
// command decode the wrong bytes. Only the battery query is answered by one.
bool canAnswer(quint8 command, const QByteArray &report)
{
    const std::optional<DeviceReport> ownReport = decodeDeviceReport(report);
    if (!ownReport)
        return true;
    return command == protocol::command::battery && std::holds_alternative<BatteryReport>(*ownReport);
}

QCoro::Task<QByteArray> writeCommand(std::shared_ptr<DeviceAddressState> state, QByteArray data)
{
    HidDeviceHandle &handle = *state->handle;
    if (data.size() > protocol::frameSize) {
        qCCritical(lcChannel).noquote()
            << QStringLiteral("command of %1 bytes does not fit a %2-byte frame; not sent")
                   .arg(data.size())
                   .arg(protocol::frameSize);
        co_return QByteArray();
    }
    QByteArray frame = data;
    frame.append(protocol::frameSize - data.size(), '\0');

    QString error;
    if (!handle.hid_write(frame, &error))
        qCWarning(lcChannel).noquote() << "write failed:" << handle.address() << error;
    const quint8 command = frame.at(2);
    co_return co_await handle.readP([command](const QByteArray &report) { return canAnswer(command, report); });
}

QCoro::Task<> drainQueue(std::shared_ptr<DeviceAddressState> state)
{
    CommandQueueWrapper &wrapper = state->commandQueueWrapper;
    if (wrapper.isFlushing)
        co_return;
    wrapper.isFlushing = true;
    while (!wrapper.commandQueue.isEmpty()) {
        CommandQueueWrapper::QueuedCommand next = wrapper.commandQueue.takeFirst();
        // No other program's command may come between ours and its reply.
        const DeviceLock::Hold hold = co_await state->lock->hold();
        if (state->lock->timesTaken() != state->lockTakeSeen) {
            state->lockTakeSeen = state->lock->timesTaken();
            // What came before answered another program: let every report
            // already on its way arrive, and none of it be taken as a reply.
            // A command of that program that went unanswered may still be
            // answered; that answer reaches this program too.
            if (state->lock->takenByOthersBefore()) {
                const auto owed = state->lock->lateReplyPossibleUntil() - std::chrono::steady_clock::now();
                if (owed > std::chrono::steady_clock::duration::zero()) {
                    qCDebug(lcChannel) << "waiting out the late reply owed to another program";
                    co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(owed));
                }
                co_await state->handle->catchUp();
            }
            state->handle->dropBufferedReports();
        }
        const QByteArray reply = co_await writeCommand(state, std::move(next.args));
        if (reply.isEmpty() && state->handle->sharesInputReports())
            state->lock->noteLateReplyPossible(protocol::replyTimeout);
        ++wrapper.finishedCount;
        next.res->settle(reply);
    }
    wrapper.isFlushing = false;
    announceIfIdle(*state);
}

QCoro::Task<QByteArray> enqueueCommand(std::shared_ptr<DeviceAddressState> state, QByteArray data)
{
    auto reply = std::make_shared<PendingReply>();
    state->commandQueueWrapper.commandQueue.append({reply, std::move(data)});
    if (!state->commandQueueWrapper.isFlushing)
        drainQueue(state); // runs on by itself; our entry is settled when reached
    co_return co_await reply->reply();
}

} // namespace

std::shared_ptr<CommandChannel> CommandChannel::create(DeviceLinkContext &context, const QString &address)
{
    auto state = context.addressState(address);
    if (!state)
        return nullptr;
    return std::make_shared<CommandChannel>(std::move(state));
}

CommandChannel::CommandChannel(std::shared_ptr<DeviceAddressState> state)
    : m_state(std::move(state))
{
    Q_ASSERT(m_state && m_state->handle);
}

const QString &CommandChannel::address() const
{
    return m_state->handle->address();
}

QCoro::Task<QByteArray> CommandChannel::sendDeviceData(QByteArray data)
{
    return enqueueCommand(m_state, std::move(data));
}

HidDeviceHandle &CommandChannel::getHID() const
{
    return *m_state->handle;
}

int CommandChannel::getVendorIdId() const
{
    return m_state->handle->vendorId();
}

int CommandChannel::getProductId() const
{
    return m_state->handle->productId();
}

QCoro::Task<> CommandChannel::flushQueue()
{
    return drainQueue(m_state);
}

QCoro::Task<QByteArray> CommandChannel::webhid_write_command(QByteArray data)
{
    return writeCommand(m_state, std::move(data));
}

QCoro::Task<QByteArray> CommandChannel::webhid_read_command()
{
    return m_state->handle->readP();
}

const CommandQueueWrapper &CommandChannel::commandQueueWrapper() const
{
    return m_state->commandQueueWrapper;
}

FlowMark CommandChannel::markFlow() const
{
    return FlowMark(m_state);
}

DeviceLock &CommandChannel::lock() const
{
    return *m_state->lock;
}

KnownMemory &CommandChannel::known() const
{
    return m_state->known;
}

void CommandChannel::noteMemoryWrite() const
{
    DeviceLock &lock = *m_state->lock;
    KnownMemory &known = m_state->known;
    const quint64 before = lock.generation();
    lock.noteWrite();
    if (known.settingsAt == before)
        known.settingsAt = lock.generation();
    if (known.buttonsAt == before)
        known.buttonsAt = lock.generation();
}

bool CommandChannel::isIdle() const
{
    return addressIsIdle(*m_state);
}

IdleNotifier &CommandChannel::idleNotifier() const
{
    return m_state->idle;
}

FlowMark::FlowMark(std::shared_ptr<DeviceAddressState> state)
    : m_state(std::move(state))
{
    ++m_state->runningFlows;
}

FlowMark::~FlowMark()
{
    --m_state->runningFlows;
    announceIfIdle(*m_state);
}

} // namespace pelmar
