/*
 * Plays the mouse's side of the protocol: it answers the host's frames and sends reports of its
 * own. A frame passes from receiveFrame through the layout check to the handler for its command,
 * whose answer leaves through reply() and post(). Reports that are not answers go straight to
 * post(), so the settings that drop, garble or delay replies do not touch them. Handlers and
 * simulated user actions share m_memory and change it through changeMemory(), which also updates
 * the storage file if one is attached.
 */
#include "device/sim/MouseFirmware.h"

#include "common/Logging.h"
#include "device/sim/FirmwareProtocol.h"
#include "device/sim/FrameLayout.h"

#include <QTimer>

#include <utility>

namespace pelmar::sim {
namespace {

// What the mouse runs with before the host has written any settings.
constexpr int defaultDpiCount = 6;
constexpr int reportRateCount = 4;

QByteArray replyHeader(quint8 second)
{
    QByteArray data(reportSize, '\0');
    data[0] = char(replyMarker);
    data[1] = char(second);
    return data;
}

// Goes through quint8 because char may be signed: a byte of 0xFF has to read as 255, not -1.
int byteAt(const QByteArray &data, int offset)
{
    return quint8(data.at(offset));
}

} // namespace

// Members are initialised in the order of their declaration, so m_preset, m_memory and
// m_pendingMacroBank must be declared in that order for each to draw on the one before.
MouseFirmware::MouseFirmware(SimulatedMousePreset preset, QObject *parent)
    : QObject(parent)
    , m_preset(std::move(preset))
    , m_memory(MouseMemory::factoryNew(m_preset.firmwareVersion))
    , m_pendingMacroBank(m_memory.macroBank)
{
}

MouseFirmware::~MouseFirmware() = default;

// Memory already in the file wins over the current memory; a file that cannot be loaded is given
// the current memory instead. The new storage object replaces m_storage only after one of the two
// has worked.
bool MouseFirmware::attachStorage(const QString &path, QString *error)
{
    auto storage = std::make_unique<MouseMemoryFile>(path);
    QString loadError;
    if (auto stored = storage->load(&loadError)) {
        m_memory = std::move(*stored);
    } else if (!storage->update(m_memory, [](MouseMemory &) {}, error)) {
        // No usable file yet: the update moves a damaged one aside and
        // stores the current memory.
        return false;
    }
    m_storage = std::move(storage);
    // Macro pieces received but not yet committed are dropped here, so the next commit builds on
    // the bank now in memory.
    m_pendingMacroBank = m_memory.macroBank;
    return true;
}

QString MouseFirmware::storagePath() const
{
    return m_storage ? m_storage->path() : QString();
}

std::optional<StoredSettings> MouseFirmware::settings() const
{
    if (!m_memory.settingsBlock)
        return std::nullopt;
    return StoredSettings::decode(*m_memory.settingsBlock);
}

bool MouseFirmware::setFirmwareVersion(const QString &version)
{
    // Checked before it is stored, because versionReply picks characters out of the text by
    // position.
    if (!MouseMemory::isValidFirmwareVersion(version))
        return false;
    changeMemory([&version](MouseMemory &memory) { memory.firmwareVersion = version; });
    return true;
}

int MouseFirmware::activeDpiLevel() const
{
    // The stored index is limited to 0..5, so callers get a level that exists in the block. Until
    // settings have been written, the level lives in m_defaultDpiLevel.
    if (const auto s = settings())
        return qBound(0, s->dpi_index, settings::dpiLevels - 1);
    return m_defaultDpiLevel;
}

int MouseFirmware::reportRate() const
{
    if (const auto s = settings())
        return s->report_rate;
    return m_defaultReportRate;
}

int MouseFirmware::lightMode() const
{
    if (const auto s = settings())
        return s->light_mode;
    return m_defaultLight;
}

// ---------------------------------------------------------------- reports

void MouseFirmware::pressDpiButton()
{
    const auto s = settings();
    // A count of at least 1 keeps the remainder below from dividing by zero.
    const int count = qBound(1, s ? s->dpi_count : defaultDpiCount, settings::dpiLevels);
    // Wraps to the first level after the last: with six levels, 5 is followed by 0. An active
    // level beyond the count also lands inside it: level 4 with a count of 3 gives 5 % 3 = 2.
    const int next = (activeDpiLevel() + 1) % count;
    if (s)
        changeSettingsByte(settings::dpiIndex, quint8(next + 1));
    else
        m_defaultDpiLevel = next;
    // Sent after the change, since the report is built from the current level and rate.
    post(stateChangeReport(report::stateKindDpiRate), 0);
}

void MouseFirmware::changeReportRate(int index)
{
    // An index of 7 becomes 3 and is stored as 4, the block's index + 1 form.
    const int rate = qBound(0, index, reportRateCount - 1);
    if (m_memory.settingsBlock)
        changeSettingsByte(settings::reportRate, quint8(rate + 1));
    else
        m_defaultReportRate = rate;
    post(stateChangeReport(report::stateKindDpiRate), 0);
}

void MouseFirmware::changeLight(int mode)
{
    if (m_memory.settingsBlock)
        changeSettingsByte(settings::lightMode, quint8(mode));
    else
        m_defaultLight = quint8(mode);
    post(stateChangeReport(report::stateKindLight), 0);
}

void MouseFirmware::changeBattery(int level, bool charging)
{
    // The level is limited before it is stored, so 130 is kept and reported as 100.
    changeMemory([level, charging](MouseMemory &memory) {
        memory.batteryLevel = qBound(0, level, 100);
        memory.charging = charging;
    });
    post(batteryReport(), 0);
}

void MouseFirmware::sendStatus(int status)
{
    QByteArray data = replyHeader(report::status);
    data[report::statusByte] = char(quint8(status));
    post(data, 0);
}

void MouseFirmware::sendMatch()
{
    // Built without replyHeader, because this report does not begin with the reply marker.
    QByteArray data(reportSize, '\0');
    data[0] = char(report::matchFirst);
    data[1] = char(report::matchSecond);
    post(data, 0);
}

QByteArray MouseFirmware::stateChangeReport(quint8 kind) const
{
    QByteArray data = replyHeader(report::stateChange);
    data[report::stateKindByte] = char(kind);
    // A DPI or rate change carries both values, whichever of them changed: level 2 at rate 3 gives
    // bytes 3 and 4. For another kind the single value is the lighting mode as it is.
    if (kind == report::stateKindDpiRate) {
        data[report::stateKindByte + 1] = char(quint8(activeDpiLevel() + 1));
        data[report::stateKindByte + 2] = char(quint8(reportRate() + 1));
    } else {
        data[report::stateKindByte + 1] = char(quint8(lightMode()));
    }
    return data;
}

QByteArray MouseFirmware::batteryReport() const
{
    QByteArray data = replyHeader(report::battery);
    data[report::batteryLevelByte] = char(quint8(m_memory.batteryLevel));
    data[report::batteryChargingByte] = char(m_memory.charging ? 1 : 0);
    return data;
}

// ---------------------------------------------------------------- commands

void MouseFirmware::recordProtocolError(const QByteArray &frame, const QString &reason)
{
    qCWarning(lcSim).noquote() << "simulated mouse refused a frame:" << reason;
    m_protocolErrors.append({frame, reason});
    emit protocolErrorFound(reason, frame);
}

void MouseFirmware::receiveFrame(const QByteArray &data)
{
    ++m_framesReceived;
    // A silent mouse still counts and announces the frame, but neither acts on it nor answers it.
    if (!m_silent)
        handleFrame(data);
    // Emitted after handling, so a listener that looks at the memory sees what the frame changed.
    emit frameReceived(data);
}

void MouseFirmware::handleFrame(const QByteArray &data)
{
    // The handlers read fixed offsets without checking the size, so they depend on this check for
    // the 64 bytes as well as for a known command.
    if (const QString why = checkFrameLayout(data); !why.isEmpty()) {
        refuse(data, why);
        return;
    }
    // Picks up what the file holds now, so that reads answer from it and writes are applied on top
    // of it.
    refreshFromStorage();
    switch (quint8(data[1])) {
    case command::version:
        reply(versionReply());
        break;
    case command::battery:
        reply(batteryReport());
        break;
    case command::keyTableRead:
        reply(keyTableReply());
        break;
    case command::keyTableWrite:
        writeKeyTable(data);
        break;
    case command::settingsRead:
        reply(settingsReply());
        break;
    case command::settingsWrite:
        writeSettings(data);
        break;
    case command::macroWrite:
        writeMacroPiece(data);
        break;
    case command::macroCommit:
        commitMacros();
        break;
    }
}

void MouseFirmware::refuse(const QByteArray &data, const QString &reason)
{
    recordProtocolError(data, reason);
    QByteArray answer = replyHeader(rejectCode);
    // A frame refused for its size may have no command byte; the answer then carries 0 in its
    // place.
    answer[2] = data.size() > 1 ? data[1] : '\0';
    reply(answer);
}

QByteArray MouseFirmware::versionReply() const
{
    QByteArray data = replyHeader(command::version);
    // Takes characters 0, 2 and 4, stepping over the separators: "1.2.3" is sent as the digits 1,
    // 2, 3.
    for (int i = 0; i < versionDigits; ++i)
        data[versionFirstByte + i] = m_memory.firmwareVersion.at(2 * i).toLatin1();
    return data;
}

QByteArray MouseFirmware::keyTableReply() const
{
    QByteArray data = replyHeader(command::keyTableRead);
    // The table must be exactly buttonTableSize bytes long, or replace() would change the length
    // of the report. writeKeyTable cuts it to that size.
    data.replace(keyTableReplyFirstByte, buttonTableSize, m_memory.buttonTable);
    return data;
}

QByteArray MouseFirmware::settingsReply() const
{
    QByteArray data = replyHeader(command::settingsRead);
    // Before the first settings write the block is answered as 46 bytes of 255, which the host's
    // decodeReply takes to mean that no settings are held.
    data.replace(settingsBegin, settingsSize,
                 m_memory.settingsBlock.value_or(QByteArray(settingsSize, char(erasedByte))));
    return data;
}

void MouseFirmware::writeKeyTable(const QByteArray &data)
{
    const QByteArray table = data.mid(keyTableWriteFirstByte, buttonTableSize);
    changeMemory([&table](MouseMemory &memory) { memory.buttonTable = table; });
    reply(replyHeader(command::keyTableWrite));
}

void MouseFirmware::writeSettings(const QByteArray &data)
{
    const int wakeup = byteAt(data, settings::wakeupFlag);
    // The mask is 15, so a byte of 16 (value 1) passes and 17 is refused. The layout check cannot
    // do this, as it leaves the byte free.
    if (wakeup & ((1 << settings::wakeupShift) - 1)) {
        refuse(data, QStringLiteral("settings write: wake-up byte %1 has bits in its low four bits").arg(wakeup));
        return;
    }
    const QByteArray block = data.mid(settingsBegin, settingsSize);
    changeMemory([&block](MouseMemory &memory) { memory.settingsBlock = block; });
    reply(replyHeader(command::settingsWrite));
}

void MouseFirmware::writeMacroPiece(const QByteArray &data)
{
    const int length = byteAt(data, macro::lengthByte);
    const int address = byteAt(data, macro::addressByte) | (byteAt(data, macro::addressByte + 1) << 8);
    if (length < 1 || length > macro::maxPiece) {
        refuse(data, QStringLiteral("macro write: piece length %1 outside 1..%2").arg(length).arg(macro::maxPiece));
        return;
    }
    // Pieces start at multiples of 56. The last start in the bank is 2016, where at most 32 bytes
    // fit before 2048.
    if (address % macro::maxPiece != 0 || address + length > macro::bankSize) {
        refuse(data, QStringLiteral("macro write: piece of %1 bytes at address %2 is not a piece of bank 0")
                         .arg(length).arg(address));
        return;
    }
    const int pieceEnd = macro::pieceByte + length;
    // The layout check leaves the whole piece area free, so the unused tail is tested here: a
    // 32-byte piece ends at byte 40, and bytes 40..63 must be zero.
    for (int i = pieceEnd; i < reportSize; ++i) {
        if (data[i] != 0) {
            refuse(data, QStringLiteral("macro write: byte %1 after the piece is %2, expected 0")
                             .arg(i).arg(byteAt(data, i)));
            return;
        }
    }
    // The sum runs from the length byte to the end of the piece and leaves out the checksum
    // itself. Two bytes 1, 2 at address 56 give 2 + 56 + 1 + 2 = 61.
    int sum = 0;
    for (int i = macro::lengthByte; i < pieceEnd; ++i)
        sum += byteAt(data, i);
    if ((sum & 0xFF) != byteAt(data, macro::checksumByte)) {
        refuse(data, QStringLiteral("macro write: checksum %1, expected %2")
                         .arg(byteAt(data, macro::checksumByte)).arg(sum & 0xFF));
        return;
    }
    // Replaces as many bytes as it inserts, so the bank keeps its size. m_memory is untouched
    // until the commit.
    m_pendingMacroBank.replace(address, length, data.mid(macro::pieceByte, length));
    reply(replyHeader(command::macroWrite));
}

void MouseFirmware::commitMacros()
{
    // The pending bank is kept after the commit, so a later upload may send just the pieces that
    // differ.
    const QByteArray bank = m_pendingMacroBank;
    changeMemory([&bank](MouseMemory &memory) { memory.macroBank = bank; });
    reply(replyHeader(command::macroCommit));
}

// ---------------------------------------------------------------- delivery

QByteArray MouseFirmware::noise()
{
    QByteArray data(reportSize, '\0');
    for (auto &byte : data)
        byte = char(m_noise.bounded(256));
    // Noise must not look like a report the host listens for.
    const quint8 first = quint8(data[0]);
    if (first == replyMarker || first == report::matchFirst)
        data[0] = char(0x5A);
    return data;
}

void MouseFirmware::reply(QByteArray data)
{
    // A dropped reply returns before the one-time delay is taken, which therefore waits for the
    // next reply that is sent. Refusals count as replies here too.
    if (m_repliesToDrop > 0) {
        --m_repliesToDrop;
        return;
    }
    if (m_garbageReplies)
        data = noise();
    // The exchange clears the one-time delay as it is read, while the other two apply again to the
    // next reply.
    post(data, m_replyLatencyMs + m_lateByMs + std::exchange(m_nextReplyDelayMs, 0));
}

void MouseFirmware::post(const QByteArray &data, int delayMs)
{
    // Remembers the link the report belongs to. If m_linkGeneration has changed by the time a
    // queued call runs, the report is discarded instead of reaching the new link.
    const quint64 generation = m_linkGeneration;
    auto deliver = [this, generation, data] {
        if (generation == m_linkGeneration)
            emit reportSent(data);
    };
    // A queued call rather than a zero timer: it is what lets one channel run
    // far more than 100,000 commands a second.
    if (delayMs <= 0)
        QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
    else
        m_outbox.post(data, std::chrono::milliseconds(delayMs), generation);
}

// ---------------------------------------------------------------- memory

void MouseFirmware::changeSettingsByte(int dataByte, quint8 value)
{
    // The block starts at data byte 9, so the DPI index at data byte 12 is element 3. dataByte
    // must lie in settingsBegin..settingsEnd - 1.
    changeMemory([dataByte, value](MouseMemory &memory) {
        if (memory.settingsBlock)
            (*memory.settingsBlock)[dataByte - settingsBegin] = char(value);
    });
}

void MouseFirmware::changeMemory(const std::function<void(MouseMemory &)> &change)
{
    // With storage attached, the change is handed to the file's update together with m_memory. A
    // failed save is logged and memoryChanged is still emitted.
    if (m_storage) {
        QString error;
        if (!m_storage->update(m_memory, change, &error))
            qCWarning(lcSim).noquote() << "simulated mouse memory not saved:" << error;
    } else {
        change(m_memory);
    }
    emit memoryChanged();
}

void MouseFirmware::refreshFromStorage()
{
    if (!m_storage)
        return;
    QString error;
    // When nothing can be loaded, the memory already held stays in use. The pending macro bank is
    // not reloaded, so an upload in progress survives the refresh that comes with each frame.
    if (auto stored = m_storage->load(&error))
        m_memory = std::move(*stored);
    else if (!error.isEmpty())
        qCWarning(lcSim).noquote() << "simulated mouse memory unreadable:" << error;
}

} // namespace pelmar::sim
