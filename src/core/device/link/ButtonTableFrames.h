#pragma once

#include "keys/ButtonAction.h"

#include <QByteArray>

#include <array>
#include <optional>

// Wire form of the mouse's button table: ten 4-byte entries (type, code1,
// code2, code3). Entries 0 to 4 are the assignable buttons; entries 5 to 9 are
// always written with this program's fixed contents.
namespace pelmar::buttons {

using WireEntry = std::array<quint8, 4>;

// Entries 5 to 9 of every key table write.
inline constexpr std::array<WireEntry, 5> fixedEntries{{
    {33, 85, 0, 0},
    {33, 56, 1, 0},
    {33, 56, 255, 0},
    {33, 170, 0, 0},
    {33, 97, 0, 0},
}};

// The whole table of a factory write: the five default buttons, entries 5 to
// 8 as above, entry 9 empty.
inline constexpr std::array<WireEntry, 10> factoryEntries{{
    {32, 1, 0, 0},
    {32, 2, 0, 0},
    {32, 4, 0, 0},
    {32, 8, 0, 0},
    {32, 16, 0, 0},
    fixedEntries[0],
    fixedEntries[1],
    fixedEntries[2],
    fixedEntries[3],
    {0, 0, 0, 0},
}};

// The nine entries of a key table read reply, unnamed (keyName and lang
// empty, index and keyValue the entry number); nothing when the reply is not
// a key table.
std::optional<ButtonTable> decodeReadReply(const QByteArray &reply);

// The key table write frame: entries 0 to 4 from the first five records by
// list position, entries 5 to 9 fixed. Nothing when fewer than five records
// are given: a table with holes is never sent.
std::optional<QByteArray> writeFrame(const ButtonTable &buttons);

// The factory table write frame.
QByteArray factoryFrame();

} // namespace pelmar::buttons
