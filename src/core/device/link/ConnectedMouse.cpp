/*
 * Turns calls on one mouse into command frames on its channel, and incoming input reports into
 * listener calls and a callback. Settings, button and macro commands run under the device lock.
 * The settings and button paths also keep the channel's KnownMemory current, which lets a Change
 * write be merged with what another program wrote. Reports travel the other way: the handle passes
 * them to handleReport, which decodes them, calls the first listener with the matching name and
 * then, for a status report, the DPI callback. Coroutines keep their own channel pointer, so they
 * can finish after the object is gone.
 */
#include "device/link/ConnectedMouse.h"

#include "common/Logging.h"
#include "device/link/ButtonTableFrames.h"
#include "device/link/HidDeviceHandle.h"
#include "device/link/MacroImage.h"
#include "device/link/MemoryChangeFeed.h"
#include "device/link/MemoryMerge.h"
#include "device/link/MouseProtocol.h"
#include "device/link/SettingsBlock.h"

#include <QPointer>
#include <QStringList>

#include <array>

namespace pelmar {

namespace {

// Models whose cable and receiver share a vendor: only the cable product ID
// means "by cable". Tried in order; "Z9s Pro" must come before "Z9s".
struct WiredModel
{
    const char *nameWord;
    int vendorId;
    int cableProductId;
};
constexpr std::array<WiredModel, 3> wiredModels{{
    {"K8 V2", 0x3837, 0x418C},
    {"Z9s Pro", 0x3837, 0x4013},
    {"Z9s", 0x3837, 0x4012},
}};
// Any other mouse is on the cable exactly when it shows this vendor ID.
constexpr int cableVendorId = 0xA8A4;

constexpr int highestBank = 31; // the last bank a 16-bit address reaches

QString bytesText(const QByteArray &bytes)
{
    QStringList numbers;
    numbers.reserve(bytes.size());
    // The quint8 cast keeps high bytes positive where char is signed: the bytes 08 FF give "[8,
    // 255]", not "[8, -1]".
    for (char byte : bytes)
        numbers.append(QString::number(quint8(byte)));
    return QLatin1Char('[') + numbers.join(QLatin1String(", ")) + QLatin1Char(']');
}

MacroUploadResult refusal(MacroUploadResult::Status status, const QString &message)
{
    qCWarning(lcMouse).noquote() << "macro upload refused:" << message;
    return {status, message};
}

} // namespace

ConnectedMouse::ConnectedMouse(std::shared_ptr<CommandChannel> api, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
{
    // A channel is required. The IDs and name are copied out of its handle here, so getConnectMode
    // later works from members alone.
    Q_ASSERT(m_api);
    const HidDeviceHandle &handle = m_api->getHID();
    m_vendorId = handle.vendorId();
    m_productId = handle.productId();
    m_productName = handle.productName();
    addListeners();
}

void ConnectedMouse::removeListeners(const QString &name)
{
    onListeners.removeIf([&name](const DeviceListener &listener) { return listener.name == name; });
}

QString ConnectedMouse::getConnectMode() const
{
    return connectModeOf(m_productName, m_vendorId, m_productId);
}

// The first table entry whose word occurs in the name decides, even when the IDs do not match it.
// A "Z9s Pro" showing 0x3837/0x4012 is therefore a receiver: its own row wants 0x4013, and the
// "Z9s" row is not reached. The cableVendorId test applies only to names that match no row, a
// missing name included.
QString ConnectedMouse::connectModeOf(const std::optional<QString> &productName, int vendorId, int productId)
{
    const QString name = productName.value_or(QString());
    for (const WiredModel &model : wiredModels) {
        if (name.contains(QLatin1String(model.nameWord))) {
            const bool cable = vendorId == model.vendorId && productId == model.cableProductId;
            return cable ? connect_mode::wired : connect_mode::receiver;
        }
    }
    return vendorId == cableVendorId ? connect_mode::wired : connect_mode::receiver;
}

QCoro::Task<QString> ConnectedMouse::getVersionInfo()
{
    // The coroutine may outlive this object, so it holds the channel itself and uses no member
    // after the await.
    const std::shared_ptr<CommandChannel> api = m_api;
    const QByteArray reply = co_await api->sendDeviceData(protocol::frameOf(protocol::versionQuery));

    QStringList digits;
    // A position that is past the end of the reply or holds no ASCII digit counts as 0, so '1',
    // 'x', '7' gives "1.0.7" and an empty reply gives zeros throughout.
    for (int i = protocol::versionFirstByte; i < protocol::versionFirstByte + protocol::versionDigits; ++i) {
        const char byte = i < reply.size() ? reply.at(i) : '\0';
        digits.append(byte >= '0' && byte <= '9' ? QString(QLatin1Char(byte)) : QStringLiteral("0"));
    }
    co_return digits.join(QLatin1Char('.'));
}

QCoro::Task<std::optional<BatteryInfo>> ConnectedMouse::getBatteryInfo()
{
    const QPointer<ConnectedMouse> self(this);
    const std::shared_ptr<CommandChannel> api = m_api;
    // Shared between the listener and this coroutine, so the listener can store its result without
    // pointing into the coroutine or this object.
    auto received = std::make_shared<std::optional<BatteryInfo>>();

    // The battery report answers the query; it reaches us through the decoder,
    // which sees every input report, replies included.
    onListeners.append({listener::battery, [self, received](const DeviceReport &report) {
                            const auto *battery = std::get_if<BatteryReport>(&report);
                            if (!battery)
                                return;
                            qCInfo(lcMouse).noquote() << "[getBatteryInfo] 收到目标数据:" << report;
                            // Removing the listener destroys its stored closure while it is being
                            // called. `received` stays usable because notifyFirstListener runs a
                            // copy.
                            if (self)
                                self->removeListeners(listener::battery);
                            *received = BatteryInfo{battery->battery, battery->charge_flag};
                        }});

    co_await api->sendDeviceData(protocol::frameOf(protocol::batteryQuery));

    // With no report the listener is still in the list. Left there, it would be the first of its
    // name and take the battery report meant for a later query.
    if (!received->has_value() && self)
        self->removeListeners(listener::battery);
    co_return *received;
}

QCoro::Task<std::optional<MouseConfig>> ConnectedMouse::getMouseConfigInfo()
{
    const std::shared_ptr<CommandChannel> api = m_api;
    const DeviceLock::Hold hold = co_await api->lock().hold();
    co_return co_await readSettings(api);
}

// Static, with the channel passed by value, so it runs on even if the mouse object is destroyed.
// The caller must already hold the lock: otherwise the generation stored below might not belong to
// the contents read. A reply that does not decode leaves the known memory as it was.
QCoro::Task<std::optional<MouseConfig>> ConnectedMouse::readSettings(std::shared_ptr<CommandChannel> api)
{
    const QByteArray reply = co_await api->sendDeviceData(protocol::frameOf(protocol::settingsReadQuery));
    std::optional<MouseConfig> config = settings::decodeReply(reply);
    if (config) {
        KnownMemory &known = api->known();
        known.settings = config;
        // A fresh read is a new base for merging, so the earlier request no longer matters.
        known.settingsAsked.reset();
        known.settingsAt = api->lock().generation();
    }
    co_return config;
}

QCoro::Task<bool> ConnectedMouse::setMouseConfigData(MouseConfig config, WriteMode mode)
{
    const QPointer<ConnectedMouse> self(this);
    const std::shared_ptr<CommandChannel> api = m_api;
    const DeviceLock::Hold hold = co_await api->lock().hold();

    const KnownMemory &known = api->known();
    MouseConfig written = config;
    // Handles a config built before the caller saw the last merge. If this program asked for 1 in
    // a field and the merge wrote 2, a config still saying 1 keeps 2, while one saying 3 writes 3.
    // This must precede the read below, which clears settingsAsked.
    if (mode == WriteMode::Change && known.settings && known.settingsAsked)
        written = memory_merge::settings(*known.settingsAsked, config, *known.settings);
    // A moved generation means another program has written since the block was last known. If the
    // read fails, the block goes out as it stands.
    if (mode == WriteMode::Change && known.settings && known.settingsAt != api->lock().generation()) {
        // A copy is needed: `known` refers to live state, and readSettings replaces known.settings
        // with the current block.
        const MouseConfig base = *known.settings;
        if (const std::optional<MouseConfig> current = co_await readSettings(api))
            written = memory_merge::settings(base, written, *current);
    }
    const QByteArray frame = settings::writeFrame(written);
    const QByteArray reply = co_await api->sendDeviceData(frame);
    api->noteMemoryWrite();
    api->known().settings = written;
    // Kept only when the merge changed something, as the base for the next Change write.
    api->known().settingsAsked = written != config ? std::optional<MouseConfig>(config) : std::nullopt;
    // Taken after noteMemoryWrite so that it includes this write; an earlier value would make the
    // next Change write read the block again for nothing.
    api->known().settingsAt = api->lock().generation();
    qCInfo(lcMouse).noquote() << bytesText(frame);
    if (written != config && self)
        emit self->settingsMerged(written);
    co_return !reply.isEmpty();
}

double ConnectedMouse::validateDpiValue(double value)
{
    return settings::validateDpiValue(value);
}

QCoro::Task<std::optional<ButtonTable>> ConnectedMouse::getMouseKeys()
{
    const std::shared_ptr<CommandChannel> api = m_api;
    const DeviceLock::Hold hold = co_await api->lock().hold();
    co_return co_await readButtons(api);
}

// Works as readSettings does, for the button table, and has the same need for the caller's hold.
QCoro::Task<std::optional<ButtonTable>> ConnectedMouse::readButtons(std::shared_ptr<CommandChannel> api)
{
    const QByteArray reply = co_await api->sendDeviceData(protocol::frameOf(protocol::keyTableReadQuery));
    std::optional<ButtonTable> table = buttons::decodeReadReply(reply);
    if (table) {
        KnownMemory &known = api->known();
        known.buttons = table;
        known.buttonsAsked.reset();
        known.buttonsAt = api->lock().generation();
    }
    co_return table;
}

QCoro::Task<bool> ConnectedMouse::setMouseKeys(ButtonTable buttons, WriteMode mode)
{
    const QPointer<ConnectedMouse> self(this);
    const std::shared_ptr<CommandChannel> api = m_api;
    qCInfo(lcMouse).noquote() << "setMouseKeys" << QString::fromStdString(buttonTableToJson(buttons).dump());
    // Tried once before the lock is taken, so a table that is too short touches neither the lock
    // nor the known memory. The parameter does not hide the namespace `buttons`, because a name
    // before :: is not looked up among variables.
    if (!buttons::writeFrame(buttons)) {
        qCWarning(lcMouse).noquote() << "setMouseKeys: a button table needs" << protocol::assignableButtons
                                     << "buttons, got" << buttons.size() << "- nothing sent";
        co_return false;
    }
    const DeviceLock::Hold hold = co_await api->lock().hold();

    const KnownMemory &known = api->known();
    ButtonTable written = buttons;
    // The same two merge steps as in setMouseConfigData, in the same order: first against the last
    // request, then against a fresh read if the generation moved.
    if (mode == WriteMode::Change && known.buttons && known.buttonsAsked)
        written = memory_merge::buttons(*known.buttonsAsked, buttons, *known.buttons);
    if (mode == WriteMode::Change && known.buttons && known.buttonsAt != api->lock().generation()) {
        // Copied because readButtons overwrites known.buttons.
        const ButtonTable base = *known.buttons;
        if (const std::optional<ButtonTable> current = co_await readButtons(api))
            written = memory_merge::buttons(base, written, *current);
    }
    const QByteArray reply = co_await api->sendDeviceData(*buttons::writeFrame(written));
    api->noteMemoryWrite();
    api->known().buttons = written;
    api->known().buttonsAsked = written != buttons ? std::optional<ButtonTable>(buttons) : std::nullopt;
    api->known().buttonsAt = api->lock().generation();
    if (written != buttons && self)
        emit self->buttonsMerged(written);
    co_return !reply.isEmpty();
}

QCoro::Task<> ConnectedMouse::resetAllMouseKeys()
{
    const std::shared_ptr<CommandChannel> api = m_api;
    const DeviceLock::Hold hold = co_await api->lock().hold();
    co_await api->sendDeviceData(buttons::factoryFrame());
    api->noteMemoryWrite();
    // Read again before the next change is put on top of it.
    api->known().buttons.reset();
}

QCoro::Task<MacroUploadResult> ConnectedMouse::setMacro(MacroList macros, int bank)
{
    using Status = MacroUploadResult::Status;
    // The three checks come before the lock and the first frame, so a refusal leaves the macro
    // memory untouched. Bank 31 is accepted, 32 refused.
    if (bank < 0 || bank > highestBank)
        co_return refusal(Status::InvalidBank, QStringLiteral("Macro memory bank %1 does not exist.").arg(bank));
    if (macros.size() > protocol::macroSlots) {
        co_return refusal(Status::TooManyMacros,
                          QStringLiteral("The mouse holds at most %1 macros; there are %2.")
                              .arg(protocol::macroSlots)
                              .arg(macros.size()));
    }
    const QByteArray image = macros::buildImage(macros);
    // An image that fills the bank exactly still fits.
    if (image.size() > protocol::macroBankSize) {
        co_return refusal(Status::ImageTooLarge,
                          QStringLiteral("The macros need %1 bytes of macro memory, but the mouse has %2. "
                                         "Remove some macro actions and save again.")
                              .arg(image.size())
                              .arg(protocol::macroBankSize));
    }

    // Each piece is queued only after the one before has finished, so other
    // commands issued meanwhile run between two pieces.
    // Under one hold: the pieces of two programs' uploads must not mix.
    const std::shared_ptr<CommandChannel> api = m_api;
    const DeviceLock::Hold hold = co_await api->lock().hold();
    for (const QByteArray &piece : macros::pieceFrames(image, bank))
        co_await api->sendDeviceData(piece);
    // The commit follows the last piece under the same hold, so no other program's upload can come
    // between them.
    co_await api->sendDeviceData(macros::commitFrame());
    api->noteMemoryWrite();
    co_return MacroUploadResult{};
}

bool ConnectedMouse::followChangesElsewhere()
{
    // A second call must not make another feed, or each change would be signalled twice.
    if (m_changeFeed)
        return true;
    // A lock without a file is not shared with other programs, so there is no write count of
    // theirs to follow.
    if (m_api->lock().filePath().isEmpty())
        return false;
    m_changeFeed = new MemoryChangeFeed(m_api, *this);
    connect(m_changeFeed, &MemoryChangeFeed::settingsRead, this, &ConnectedMouse::settingsChangedElsewhere);
    connect(m_changeFeed, &MemoryChangeFeed::buttonsRead, this, &ConnectedMouse::buttonsChangedElsewhere);
    return true;
}

void ConnectedMouse::addListeners()
{
    const QPointer<ConnectedMouse> self(this);
    // The handle belongs to the address state and can outlive this object with the handler still
    // installed, hence the QPointer instead of a plain `this`.
    m_api->getHID().addListeners([self](const QByteArray &data) {
        if (self)
            self->handleReport(data);
    });
}

void ConnectedMouse::handleReport(const QByteArray &data)
{
    const std::optional<DeviceReport> report = decodeDeviceReport(data);
    if (!report)
        return;
    // A listener may destroy this object, so `self` is tested again before a member is read.
    // `status` points into the local report and stays valid either way.
    const QPointer<ConnectedMouse> self(this);
    notifyFirstListener(*report);
    const auto *status = std::get_if<StatusReport>(&*report);
    if (status && self && onChangeDpiAndReportRate) {
        // Called through a copy, since the callback may replace or clear the member while it runs.
        const auto callback = onChangeDpiAndReportRate;
        callback(status->dpi, status->reportRate);
    }
}

// Only the first listener with the report's name is called; later ones of that name get nothing
// until it is removed. An empty function still counts as the match.
void ConnectedMouse::notifyFirstListener(const DeviceReport &report)
{
    const QLatin1String name = listenerName(report);
    for (const DeviceListener &listener : std::as_const(onListeners)) {
        if (listener.name == name) {
            // The listener may change the list; call a copy.
            const auto fb = listener.fb;
            if (fb)
                fb(report);
            // Stopping here is also required because the call may have changed the list, which
            // would invalidate the loop's iterators.
            return;
        }
    }
}

} // namespace pelmar
