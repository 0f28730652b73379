#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <chrono>

// Bytes of the mouse's request/reply protocol. A request is a 65-byte frame:
// report ID at byte 0, then 64 bytes of report data. A reply is the 64 data
// bytes of an input report, so frame byte k and reply byte k - 1 are the same
// report position.
namespace pelmar::protocol {

inline constexpr int frameSize = 65;
inline constexpr quint8 reportId = 0;
inline constexpr quint8 commandMarker = 0x55;
inline constexpr quint8 replyMarker = 0xAA;

// How long a command waits for the input report that answers it.
inline constexpr std::chrono::milliseconds replyTimeout{500};

namespace command {
inline constexpr quint8 version = 0x03;
inline constexpr quint8 keyTableRead = 0x08;
inline constexpr quint8 keyTableWrite = 0x09;
inline constexpr quint8 macroWrite = 0x0D;
inline constexpr quint8 settingsRead = 0x0E;
inline constexpr quint8 settingsWrite = 0x0F;
inline constexpr quint8 macroCommit = 0x10;
inline constexpr quint8 battery = 0x30;
} // namespace command

// Complete request headers; the firmware expects the bytes after the command
// code exactly as they stand.
// The bytes of a request header, ready for the command channel.
template<std::size_t N>
QByteArray frameOf(const std::array<quint8, N> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(N));
}

inline constexpr std::array<quint8, 3> versionQuery{reportId, commandMarker, command::version};
inline constexpr std::array<quint8, 11> batteryQuery{
    reportId, commandMarker, command::battery, 165, 11, 46, 1, 1, 1, 0, 0};
inline constexpr std::array<quint8, 11> keyTableReadQuery{
    reportId, commandMarker, command::keyTableRead, 165, 11, 44, 0, 0, 0, 0, 0};
inline constexpr std::array<quint8, 9> keyTableWriteHeader{
    reportId, commandMarker, command::keyTableWrite, 165, 34, 44, 0, 0, 0};
inline constexpr std::array<quint8, 11> settingsReadQuery{
    reportId, commandMarker, command::settingsRead, 165, 11, 48, 1, 1, 1, 0, 0};
inline constexpr std::array<quint8, 10> settingsWriteHeader{
    reportId, commandMarker, command::settingsWrite, 174, 10, 47, 1, 1, 1, 0};
inline constexpr std::array<quint8, 9> macroCommitFrame{
    reportId, commandMarker, command::macroCommit, 165, 34, 0, 0, 0, 5};

// Version reply: three ASCII digits.
inline constexpr int versionFirstByte = 23;
inline constexpr int versionDigits = 3;

// Key table: ten 4-byte entries in a write (from frame byte 9), nine in a read
// reply (from reply byte 8).
inline constexpr int keyEntrySize = 4;
inline constexpr int keyTableWriteEntries = 10;
inline constexpr int keyTableReadEntries = 9;
inline constexpr int assignableButtons = 5;
inline constexpr int keyTableWriteFirstByte = 9;
inline constexpr int keyTableReplyFirstByte = 8;

// Macro memory.
inline constexpr int macroBankSize = 2048;
inline constexpr int macroPieceSize = 56;
inline constexpr int macroSlots = 32;
inline constexpr int macroFrameFirstDataByte = 9;

// Unsolicited reports: reply bytes 0 and 1, and the offsets of their fields.
namespace report {
inline constexpr quint8 stateChange = 0xFA;
inline constexpr int stateKindByte = 8;
inline constexpr quint8 stateKindDpiRate = 16;
inline constexpr quint8 stateKindLight = 17;
inline constexpr int stateValueByte = 9; // DPI level + 1, or the lighting mode
inline constexpr int stateRateByte = 10; // report-rate index + 1
inline constexpr quint8 battery = command::battery;
inline constexpr int batteryLevelByte = 8;
inline constexpr int batteryChargingByte = 9;
inline constexpr quint8 mouseStatus = 0xED;
inline constexpr int mouseStatusByte = 8;
inline constexpr quint8 matchFirst = 0x13;
inline constexpr quint8 matchSecond = 0xE2;
} // namespace report

} // namespace pelmar::protocol
