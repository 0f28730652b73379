/*
 * Asks the listed mice for their battery state and turns their input reports into stored levels
 * and signals. refresh() rebuilds the list and ends in queryDue(), which questions the due mice
 * whose channel is idle. The reply to a question only clears the asking flag; the level comes in
 * through onReport() and updateBattery(), as it does for unasked reports. The interval timer runs
 * only after start().
 */
#include "session/BatteryWatch.h"

#include "common/Logging.h"
#include "device/hid/HidRegistry.h"
#include "device/link/CommandChannel.h"
#include "device/link/DeviceLinkContext.h"
#include "device/link/DeviceReport.h"
#include "device/link/MouseProtocol.h"

#include <QPointer>

#include <algorithm>

namespace pelmar {

struct BatteryWatch::Watched
{
    Mouse state;
    HidDevicePtr device;
    std::shared_ptr<CommandChannel> channel;
    QMetaObject::Connection reports;
    bool due = false;    // the interval has passed since the last question
    bool asking = false; // a question is on its way
    bool warned = false; // warned in this discharge

    // The receiver of this connection is the watch, which outlives the entry, so dropping a mouse
    // has to cut it here. An entry dropped before connecting holds an empty connection, for which
    // this does nothing.
    ~Watched() { QObject::disconnect(reports); }
};

BatteryWatch::BatteryWatch(HidRegistry &registry, DeviceLinkContext &link, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_link(link)
{
    m_queryTimer.setInterval(defaultQueryInterval);
    m_retryTimer.setInterval(defaultRetryInterval);
    m_retryTimer.setSingleShot(true);
    // The list is renewed first, so that the round covers the mice present now.
    connect(&m_queryTimer, &QTimer::timeout, this, [this] {
        refresh();
        markAllDue();
        queryDue();
    });
    connect(&m_retryTimer, &QTimer::timeout, this, &BatteryWatch::queryDue);
}

BatteryWatch::~BatteryWatch() = default;

void BatteryWatch::setQueryInterval(std::chrono::milliseconds interval)
{
    m_queryTimer.setInterval(interval);
}

void BatteryWatch::setRetryInterval(std::chrono::milliseconds interval)
{
    m_retryTimer.setInterval(interval);
}

void BatteryWatch::start()
{
    if (m_started)
        return;
    // A second start would connect the backend's signals twice.
    m_started = true;
    // Plugging changes the list; look once the backend has finished its own
    // bookkeeping of the event.
    const auto refreshSoon = [this] { QTimer::singleShot(0, this, &BatteryWatch::refresh); };
    connect(&m_registry.backend(), &HidBackend::deviceConnected, this, refreshSoon);
    connect(&m_registry.backend(), &HidBackend::deviceDisconnected, this, refreshSoon);
    refresh();
    m_queryTimer.start();
}

void BatteryWatch::refresh()
{
    QList<std::shared_ptr<Watched>> next;
    bool listChanged = false;
    for (const HidDevicePtr &device : m_registry.getFilteredDevices()) {
        const HidDeviceInfo info = m_registry.registerDevice(device);
        const auto known = std::find_if(m_mice.cbegin(), m_mice.cend(), [&info](const auto &mouse) {
            return mouse->state.address == info.address;
        });
        if (known != m_mice.cend()) {
            // Carrying the entry over keeps its level, flags and report connection; a mouse no
            // longer listed falls out by not being copied.
            next.append(*known);
            continue;
        }
        auto mouse = std::make_shared<Watched>();
        mouse->channel = CommandChannel::create(m_link, info.address);
        if (!mouse->channel)
            continue;
        mouse->device = device;
        mouse->state.address = info.address;
        mouse->state.name = info.productName.value_or(info.address);
        mouse->due = true;
        // The handler captures the address and looks the entry up per report, so it holds no
        // pointer to an entry that may be gone.
        const QString address = info.address;
        mouse->reports = connect(device.get(), &HidDevice::inputReport, this,
                                 [this, address](const QByteArray &data) { onReport(address, data); });
        qCInfo(lcBattery).noquote() << "watching the battery of" << mouse->state.name;
        next.append(std::move(mouse));
        listChanged = true;
    }
    // Additions are flagged above, so the size only has to reveal removals: two mice before and
    // one now is a change.
    listChanged = listChanged || next.size() != m_mice.size();
    // Replaced before changed() is emitted, so a slot calling mice() sees the new list.
    m_mice = std::move(next);
    if (listChanged)
        emit changed();
    queryDue();
}

QList<BatteryWatch::Mouse> BatteryWatch::mice() const
{
    QList<Mouse> mice;
    mice.reserve(m_mice.size());
    for (const auto &mouse : m_mice)
        mice.append(mouse->state);
    return mice;
}

// The pointer is good only while the entry stays in m_mice; look it up again after a co_await.
BatteryWatch::Watched *BatteryWatch::find(const QString &address)
{
    for (const auto &mouse : std::as_const(m_mice)) {
        if (mouse->state.address == address)
            return mouse.get();
    }
    return nullptr;
}

void BatteryWatch::markAllDue()
{
    for (const auto &mouse : std::as_const(m_mice))
        mouse->due = true;
}

void BatteryWatch::queryDue()
{
    bool waiting = false;
    for (const auto &mouse : std::as_const(m_mice)) {
        // A mouse marked due while its question is still out stays due for a later call.
        if (!mouse->due || mouse->asking)
            continue;
        // A flow's commands must reach the mouse back to back, and a command
        // under way means the page is talking to it: ask later.
        if (!mouse->channel->isIdle()) {
            waiting = true;
            continue;
        }
        // Both flags are set before the call, because the coroutine runs at once up to its first
        // suspension and clears asking when it ends.
        mouse->due = false;
        mouse->asking = true;
        query(mouse->state.address, mouse->channel);
    }
    // Starting a running timer would begin its wait anew and push the retry back.
    if (waiting && !m_retryTimer.isActive())
        m_retryTimer.start();
}

// Address and channel are taken by value, since the coroutine outlives the caller's loop and
// perhaps the entry.
QCoro::Task<> BatteryWatch::query(QString address, std::shared_ptr<CommandChannel> channel)
{
    const QPointer<BatteryWatch> self(this);
    // The answer is a battery report, which onReport() reads like every other.
    const QByteArray reply = co_await channel->sendDeviceData(protocol::frameOf(protocol::batteryQuery));
    if (!self)
        co_return;
    // The mouse may have been unplugged during the wait. An unanswered question is not repeated
    // here, as due was cleared on sending.
    if (Watched *mouse = self->find(address)) {
        mouse->asking = false;
        if (reply.isEmpty())
            qCDebug(lcBattery).noquote() << mouse->state.name << "did not answer the battery query";
    }
}

void BatteryWatch::onReport(const QString &address, const QByteArray &data)
{
    const std::optional<DeviceReport> report = decodeDeviceReport(data);
    const auto *battery = report ? std::get_if<BatteryReport>(&*report) : nullptr;
    if (!battery)
        return;
    if (Watched *mouse = find(address))
        updateBattery(*mouse, battery->battery, battery->charge_flag == 1);
}

void BatteryWatch::updateBattery(Watched &mouse, int level, bool charging)
{
    // A receiver whose mouse sleeps reports 0; that says nothing about the battery.
    if (level <= 0)
        return;
    // An unset level differs from every number, so the first usable report counts as a change.
    const bool stateChanged = mouse.state.level != level || mouse.state.charging != charging;
    mouse.state.level = level;
    mouse.state.charging = charging;
    if (stateChanged) {
        qCInfo(lcBattery).noquote() << mouse.state.name << "battery" << level << "%" << (charging ? "charging" : "");
        emit changed();
    }

    // With lowLevel 10, falling from 12 to 10 warns, 9 stays silent, and 11 or charging arms the
    // warning again.
    if (charging || level > lowLevel) {
        mouse.warned = false;
    } else if (!mouse.warned) {
        mouse.warned = true;
        qCInfo(lcBattery).noquote() << mouse.state.name << "battery low:" << level << "%";
        emit lowBattery(mouse.state.name, level);
    }
}

} // namespace pelmar
