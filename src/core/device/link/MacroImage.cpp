/*
 * Compiles stored macros into the bytes of the mouse's macro memory and cuts those bytes into
 * frames. buildImage runs each macro through compileMacro and encodeEvent, and notes in the offset
 * table where its records begin. pieceFrames then wraps the finished image piece by piece, while
 * commitFrame builds a separate fixed frame of the same length. The functions share no state; the
 * layout constants tie them together.
 */
#include "device/link/MacroImage.h"

#include "device/link/MouseProtocol.h"
#include "keys/KeyCodes.h"

#include <array>
#include <utility>

namespace pelmar::macros {

namespace {

// Button number of a mouse-button action -> the bit the firmware plays.
constexpr std::array<std::pair<const char *, int>, 5> mouseButtonBits{{
    {"0", 1},  // left
    {"1", 4},  // middle
    {"2", 2},  // right
    {"3", 8},  // back
    {"4", 16}, // forward
}};
constexpr int fallbackButtonBit = 1;

// Delay of a delay action that gives none, and of an event followed by none.
constexpr qint64 defaultDelayAction = 10;
constexpr qint64 defaultEventDelay = 2;

// Event record flags.
constexpr int kindModifier = 1;
constexpr int kindKey = 2;
constexpr int kindMouseButton = 3;
constexpr int pressBit = 0x40;
constexpr int lastBit = 0x80;
constexpr int firstModifierUsage = 224; // left Ctrl; modifiers run to right GUI (231)

const QString keyDown = QStringLiteral("keydown");
const QString mouseDown = QStringLiteral("mousedown");
const QString mouseUp = QStringLiteral("mouseup");

// The low byte goes first: 300 is 0x012C and becomes 2C 01. Bits above the sixteenth are dropped.
void appendLittleEndian16(QByteArray &bytes, qint64 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

} // namespace

int mouseButtonBit(const QString &webCode)
{
    for (const auto &[number, bit] : mouseButtonBits) {
        if (webCode == QLatin1String(number))
            return bit;
    }
    // Any other text, the empty one included, plays as the left button.
    return fallbackButtonBit;
}

// Key down, delay 50, delay 20, key up gives two events with delays 70 and 0. A delay left at 0
// means that no delay action followed, and encodeEvent puts its own default there.
QList<MacroEvent> compileMacro(const MacroRecord &macro)
{
    QList<MacroEvent> events;
    for (const MacroAction &action : macro.actions) {
        switch (action.type) {
        case MacroAction::Key:
            // A key name without a usage still makes an event, with code 0, so a delay after it is
            // not added to the event before.
            events.append({getKeyUsage(action.webCodeText()).value_or(0), action.action, 0});
            break;
        case MacroAction::MouseButton:
            events.append({mouseButtonBit(action.webCodeText()), action.action, 0});
            break;
        case MacroAction::Delay:
            // A delay before the first event has nothing to follow and is dropped.
            if (!events.isEmpty()) {
                const qint64 delay = action.delay.value_or(0);
                events.last().delay += delay != 0 ? delay : defaultDelayAction;
            }
            break;
        default:
            break;
        }
    }
    return events;
}

QByteArray encodeEvent(const MacroEvent &event, bool last)
{
    QByteArray record;
    appendLittleEndian16(record, event.delay != 0 ? event.delay : defaultEventDelay);

    int kind = kindKey;
    // The code decides first, before the action text. Mouse button bits reach 16 at most, so they
    // cannot be taken for modifiers.
    if (event.code >= firstModifierUsage)
        kind = kindModifier;
    else if (event.action == mouseDown || event.action == mouseUp)
        kind = kindMouseButton;
    int flags = kind;
    // Whatever is not a press counts as a release. A key down that ends its macro gets 2 + 0x40 +
    // 0x80 = 0xC2.
    if (event.action == keyDown || event.action == mouseDown)
        flags |= pressBit;
    if (last)
        flags |= lastBit;
    record.append(char(flags));

    // A modifier plays as its bit of the keyboard modifier byte.
    const int code = kind == kindModifier ? 1 << (event.code & 15) : event.code;
    // Left Shift, usage 225, has 1 in its low four bits and so is stored as 1 << 1 = 2.
    record.append(char(code & 0xFF));
    return record;
}

QByteArray buildImage(const MacroList &macros)
{
    QByteArray table(offsetTableSize, '\0');
    QByteArray records;
    for (qsizetype slot = 0; slot < macros.size() && slot < protocol::macroSlots; ++slot) {
        const QList<MacroEvent> events = compileMacro(macros.at(slot));
        // Must be taken before this macro's records are appended. If the first macro has two
        // events, it starts at 68 and the next one with events at 68 + 8 = 76. Slots past the end
        // of the list keep offset 0.
        const qint64 offset = events.isEmpty() ? emptyMacroOffset : firstEventOffset + records.size();
        table[2 * slot] = char(offset & 0xFF);
        table[2 * slot + 1] = char((offset >> 8) & 0xFF);
        for (qsizetype i = 0; i < events.size(); ++i)
            records.append(encodeEvent(events.at(i), i == events.size() - 1));
    }
    QByteArray image = table;
    // The record every event-less macro points at: last event, nothing played.
    image.append(QByteArray("\x00\x00\x80\x00", eventSize));
    image.append(records);
    return image;
}

QList<QByteArray> pieceFrames(const QByteArray &image, int bank)
{
    QList<QByteArray> frames;
    for (qsizetype start = 0, piece = 0; start < image.size(); start += protocol::macroPieceSize, ++piece) {
        const QByteArray data = image.mid(start, protocol::macroPieceSize);
        // The third piece of bank 1 goes to one bank size plus 2 * 56 = 112.
        const qint64 address = qint64(protocol::macroBankSize) * bank + protocol::macroPieceSize * piece;
        QByteArray covered; // what the checksum adds up
        covered.append(char(data.size()));
        appendLittleEndian16(covered, address);
        covered.append('\0');
        covered.append(data);
        int checksum = 0;
        // char may be signed, so without the cast bytes from 0x80 up would be subtracted. Only the
        // low eight bits of the sum are sent.
        for (char byte : covered)
            checksum += quint8(byte);

        QByteArray frame(protocol::frameSize, '\0');
        frame[0] = char(protocol::reportId);
        frame[1] = char(protocol::commandMarker);
        frame[2] = char(protocol::command::macroWrite);
        frame[3] = '\0';
        frame[4] = char(checksum & 0xFF);
        // Puts the length at byte 5, the address at 6 and 7, a zero at 8 and the data from 9 on. A
        // shorter last piece leaves zeros behind it.
        frame.replace(5, covered.size(), covered);
        frames.append(frame);
    }
    return frames;
}

QByteArray commitFrame()
{
    QByteArray frame(protocol::frameSize, '\0');
    for (std::size_t i = 0; i < protocol::macroCommitFrame.size(); ++i)
        frame[qsizetype(i)] = char(protocol::macroCommitFrame[i]);
    return frame;
}

} // namespace pelmar::macros
