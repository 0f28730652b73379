#pragma once

#include <QString>

namespace pelmar {

class HidDevice;

namespace HidDeviceType {
inline constexpr auto Mouse = "mouse";
inline constexpr auto Keyboard = "keyboard";
inline constexpr auto Gamepad = "gamepad";
inline constexpr auto Joystick = "joystick";
inline constexpr auto Unknown = "unknown";
} // namespace HidDeviceType

// "mouse", "keyboard", "gamepad", "joystick" or "unknown", judged from the
// device's top-level collections and vendor ID.
QString getDeviceType(const HidDevice &device);

} // namespace pelmar
