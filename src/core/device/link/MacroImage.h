#pragma once

#include "device/link/MacroRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The mouse's macro memory image and its upload frames. The image is an
// offset table (one little-endian 16-bit slot per macro position), the record
// of the empty macro, then 4-byte event records of all macros in list order.
namespace pelmar::macros {

inline constexpr int offsetTableSize = 64;
inline constexpr int eventSize = 4;
// Where the first event record sits; a macro without events points before it.
inline constexpr int emptyMacroOffset = offsetTableSize;
inline constexpr int firstEventOffset = offsetTableSize + eventSize;

// One event of a compiled macro, before encoding.
struct MacroEvent
{
    int code = 0;      // HID usage of a key, or a mouse button bit
    QString action;    // "keydown", "keyup", "mousedown" or "mouseup"
    qint64 delay = 0;  // milliseconds after this event
    bool operator==(const MacroEvent &) const = default;
};

// The button bit of a mouse-button action's button number.
int mouseButtonBit(const QString &webCode);

// A macro's events: delays folded into the event before them.
QList<MacroEvent> compileMacro(const MacroRecord &macro);

// The 4-byte record of one event.
QByteArray encodeEvent(const MacroEvent &event, bool last);

// The whole image of `macros` (at most 32, the offset table's size).
QByteArray buildImage(const MacroList &macros);

// One memory-write frame per 56-byte piece of `image`, written from the start
// of `bank`, each with its address and checksum.
QList<QByteArray> pieceFrames(const QByteArray &image, int bank);

QByteArray commitFrame();

} // namespace pelmar::macros
