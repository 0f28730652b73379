/*
 * Decodes a macro bank into per-slot event lists, following the offset table at its start. Damage
 * is noted in problems and decoding goes on with the next slot, except when the bank is too short
 * to hold the table.
 */
#include "device/sim/MacroImage.h"

#include "device/sim/FirmwareProtocol.h"

namespace pelmar::sim {

MacroImage MacroImage::decode(const QByteArray &bank)
{
    auto byte = [&bank](int offset) { return int(quint8(bank.at(offset))); };
    MacroImage image;

    // The 64-byte table and the 4-byte empty macro need 68 bytes; with fewer, the fixed reads
    // below would leave the bank.
    if (bank.size() < macro::firstEventOffset) {
        image.problems << QStringLiteral("image shorter than its offset table");
        return image;
    }
    const QByteArray emptyMacro = QByteArray::fromRawData("\0\0\x80\0", macro::eventSize);
    if (bank.mid(macro::emptyMacroOffset, macro::eventSize) != emptyMacro)
        image.problems << QStringLiteral("no empty-macro record at offset %1").arg(macro::emptyMacroOffset);

    for (int slot = 0; slot < macro::slotCount; ++slot) {
        const int offset = byte(2 * slot) | (byte(2 * slot + 1) << 8);
        if (offset == 0) {
            // Unused slots are appended too, so an entry's index stays its slot number.
            image.entries.append(std::nullopt);
            continue;
        }
        Slot decoded {offset, {}};
        if (offset == macro::emptyMacroOffset) {
            image.entries.append(decoded);
            continue;
        }
        // Records start at 68 and are four bytes apart: 72 is accepted, 70 is not.
        if (offset < macro::firstEventOffset || (offset - macro::firstEventOffset) % macro::eventSize) {
            image.problems << QStringLiteral("slot %1: offset %2 is not an event record").arg(slot).arg(offset);
            image.entries.append(decoded);
            continue;
        }
        bool terminated = false;
        // The bound admits a record at 2044 in a 2048-byte bank, but not one that would cross the
        // end.
        for (int at = offset; at + macro::eventSize <= bank.size(); at += macro::eventSize) {
            // Flags 0xC2 mean kind 2, pressed, last event.
            const int flags = byte(at + 2);
            MacroEvent event;
            event.delayMs = byte(at) | (byte(at + 1) << 8);
            event.kind = flags & macro::kindMask;
            event.press = flags & macro::pressBit;
            event.last = flags & macro::lastBit;
            event.code = byte(at + 3);
            decoded.events.append(event);
            if (event.last) {
                terminated = true;
                break;
            }
        }
        if (!terminated)
            image.problems << QStringLiteral("slot %1: events run past the end of the bank").arg(slot);
        image.entries.append(decoded);
    }
    return image;
}

} // namespace pelmar::sim
