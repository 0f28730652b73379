#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

// The wire protocol as the mouse's firmware sees it. Offsets are positions in
// the 64 bytes of report data (an output report without its report ID, or an
// input report); frame byte k of the host's 65-byte frame is data byte k - 1.
// These constants are deliberately written out here rather than shared with the
// host-side encoders, so that the model checks the host against the protocol
// and not against itself.
namespace pelmar::sim {

inline constexpr int reportSize = 64;
inline constexpr quint8 outputReportId = 0;
inline constexpr quint8 commandMarker = 0x55;
inline constexpr quint8 replyMarker = 0xAA;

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

// Reports the mouse sends of its own accord (data bytes 0 and 1).
namespace report {
inline constexpr quint8 stateChange = 0xFA;      // 170, 250: DPI level/report rate or lighting
inline constexpr quint8 stateKindDpiRate = 16;   // byte 8 of a state change
inline constexpr quint8 stateKindLight = 17;
inline constexpr int stateKindByte = 8;
inline constexpr quint8 battery = 0x30;          // 170, 48: also answers the battery query
inline constexpr int batteryLevelByte = 8;
inline constexpr int batteryChargingByte = 9;
inline constexpr quint8 status = 0xED;           // 170, 237
inline constexpr int statusByte = 8;
inline constexpr quint8 matchFirst = 0x13;       // 19, 226: carries no data
inline constexpr quint8 matchSecond = 0xE2;
} // namespace report

// Acknowledgement of a write: 170, command, status. A frame the firmware
// refuses is answered with 170, rejectCode, command, so that a refused read can
// never be mistaken for its data.
inline constexpr int ackStatusByte = 2;
inline constexpr quint8 ackOk = 0;
inline constexpr quint8 rejectCode = 0xEE;

// Version reply: three ASCII digits.
inline constexpr int versionFirstByte = 23;
inline constexpr int versionDigits = 3;

// Settings block: the firmware keeps data bytes [settingsBegin, settingsEnd) of
// the last accepted settings write and answers a read with them at the same
// offsets.
inline constexpr int settingsBegin = 9;
inline constexpr int settingsEnd = 55;
inline constexpr int settingsSize = settingsEnd - settingsBegin;
inline constexpr quint8 erasedByte = 0xFF;
namespace settings { // data-byte offsets of the fields
inline constexpr int lightMode = 9;
inline constexpr int reportRate = 10;  // index + 1
inline constexpr int dpiCount = 11;
inline constexpr int dpiIndex = 12;    // level + 1
inline constexpr int dpiValues = 13;   // six little-endian 16-bit values
inline constexpr int dpiLevels = 6;
inline constexpr int reservedBegin = 25; // zero up to the scroll byte
inline constexpr int scrollFlag = 48;
inline constexpr int lodValue = 49;
inline constexpr int sensorFlag = 50;
inline constexpr int keyRespond = 51;
inline constexpr int sleepLight = 52;
inline constexpr int highspeedMode = 53;
inline constexpr int wakeupFlag = 54;  // value in the high four bits
inline constexpr int wakeupShift = 4;
} // namespace settings

// Button table: ten four-byte entries (type, code1, code2, code3).
inline constexpr int buttonEntries = 10;
inline constexpr int buttonEntrySize = 4;
inline constexpr int buttonTableSize = buttonEntries * buttonEntrySize;
inline constexpr int keyTableWriteFirstByte = 8; // entries in a key table write
inline constexpr int keyTableReplyFirstByte = 8; // entries in a key table reply

// The table a new mouse holds (and the host's factory write restores).
inline constexpr std::array<quint8, buttonTableSize> factoryButtonTable = {
    32, 1, 0, 0,   32, 2, 0, 0,   32, 4, 0, 0,   32, 8, 0, 0,   32, 16, 0, 0,
    33, 85, 0, 0,  33, 56, 1, 0,  33, 56, 255, 0, 33, 170, 0, 0,  0, 0, 0, 0,
};

// Macro memory write: 85, 13, 0, checksum, length, address (LE), 0, piece.
namespace macro {
inline constexpr int checksumByte = 3;
inline constexpr int lengthByte = 4;
inline constexpr int addressByte = 5;
inline constexpr int pieceByte = 8;
inline constexpr int maxPiece = 56;
inline constexpr int bankSize = 2048;
inline constexpr int slotCount = 32;
inline constexpr int slotTableSize = slotCount * 2;
inline constexpr int emptyMacroOffset = slotTableSize; // 0, 0, 128, 0
inline constexpr int firstEventOffset = emptyMacroOffset + 4;
inline constexpr int eventSize = 4;
inline constexpr quint8 kindMask = 0x3F;
inline constexpr quint8 pressBit = 0x40;
inline constexpr quint8 lastBit = 0x80;
inline constexpr quint8 kindModifier = 1;
inline constexpr quint8 kindKey = 2;
inline constexpr quint8 kindMouseButton = 3;
} // namespace macro

} // namespace pelmar::sim
