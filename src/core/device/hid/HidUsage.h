#pragma once

#include "device/hid/HidBackend.h"

#include <array>

namespace pelmar {

// HID usage pages and Generic Desktop usages the device classification looks at.
namespace HidUsagePage {
inline constexpr int GenericDesktop = 1;
inline constexpr int Keyboard = 7;
inline constexpr int Button = 9;
// Every page from here up is vendor-defined.
inline constexpr int VendorRangeStart = 0xFF00;
} // namespace HidUsagePage

namespace GenericDesktopUsage {
inline constexpr int Mouse = 2;
inline constexpr int Joystick = 4;
inline constexpr int Gamepad = 5;
inline constexpr int Keyboard = 6;
} // namespace GenericDesktopUsage

// Vendors whose vendor-defined collections are taken as a mouse or a keyboard.
inline constexpr std::array<int, 3> MouseVendorIds{0xA8A4, 0xA8A5, 0x3837};
inline constexpr std::array<int, 2> KeyboardVendorIds{0xA8A6, 0x3837};

// The mouse's configuration interface: commands and replies travel here.
inline constexpr HidCollection MouseConfigCollection{0xFF01, 0x10};

} // namespace pelmar
