/*
 * Translates the mouse's button table between protocol frames and button records. Decoding checks
 * a reply and makes one record per entry; both kinds of write fill an array of wire entries and
 * share tableFrame() for the layout. A write takes only the assignable buttons from the caller, so
 * the other entries of a decoded table are not sent back.
 */
#include "device/link/ButtonTableFrames.h"

#include "device/link/MouseProtocol.h"

namespace pelmar::buttons {

namespace {

QByteArray tableFrame(const std::array<WireEntry, protocol::keyTableWriteEntries> &entries)
{
    // Bytes that neither the header nor an entry covers stay zero.
    QByteArray frame(protocol::frameSize, '\0');
    for (std::size_t i = 0; i < protocol::keyTableWriteHeader.size(); ++i)
        frame[qsizetype(i)] = char(protocol::keyTableWriteHeader[i]);
    for (int entry = 0; entry < protocol::keyTableWriteEntries; ++entry) {
        for (int b = 0; b < protocol::keyEntrySize; ++b) {
            // Entries lie back to back: byte 2 of entry 3 is 4 * 3 + 2 = 14 bytes after the first
            // one.
            const int at = protocol::keyTableWriteFirstByte + protocol::keyEntrySize * entry + b;
            frame[at] = char(entries[entry][b]);
        }
    }
    return frame;
}

// Each field keeps its low eight bits, so 261 would go out as 5.
WireEntry wireEntry(const ButtonAction &action)
{
    return {quint8(action.type & 0xFF), quint8(action.code1 & 0xFF), quint8(action.code2 & 0xFF),
            quint8(action.code3 & 0xFF)};
}

} // namespace

std::optional<ButtonTable> decodeReadReply(const QByteArray &reply)
{
    const int tableEnd = protocol::keyTableReplyFirstByte + protocol::keyEntrySize * protocol::keyTableReadEntries;
    // The size is tested first, which keeps the two marker bytes and the reads in the loop within
    // the reply. Extra bytes at the end are ignored.
    if (reply.size() < tableEnd || quint8(reply.at(0)) != protocol::replyMarker
        || quint8(reply.at(1)) != protocol::command::keyTableRead)
        return std::nullopt;

    ButtonTable table;
    for (int i = 0; i < protocol::keyTableReadEntries; ++i) {
        const int at = protocol::keyTableReplyFirstByte + protocol::keyEntrySize * i;
        ButtonAction action;
        // The wire entry holds only a type and three codes, so the position is the sole source of
        // the number.
        action.index = i;
        action.keyValue = i;
        action.type = quint8(reply.at(at));
        action.code1 = quint8(reply.at(at + 1));
        action.code2 = quint8(reply.at(at + 2));
        action.code3 = quint8(reply.at(at + 3));
        table.append(action);
    }
    return table;
}

std::optional<QByteArray> writeFrame(const ButtonTable &buttons)
{
    if (buttons.size() < protocol::assignableButtons)
        return std::nullopt;
    std::array<WireEntry, protocol::keyTableWriteEntries> entries{};
    for (int i = 0; i < protocol::assignableButtons; ++i)
        entries[i] = wireEntry(buttons.at(i));
    // The five fixed entries land at 5 + 0 to 5 + 4, right behind the assignable ones, and
    // complete the ten.
    for (std::size_t i = 0; i < fixedEntries.size(); ++i)
        entries[protocol::assignableButtons + i] = fixedEntries[i];
    return tableFrame(entries);
}

QByteArray factoryFrame()
{
    return tableFrame(factoryEntries);
}

} // namespace pelmar::buttons
