#pragma once

#include "device/hid/HidBackend.h"

#include <QList>
#include <QString>

namespace pelmar {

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
QString deviceTypeOf(int vendorId, const QList<HidCollection> &collections);

// A mouse with the configuration collection: the interface the program
// talks to, and the only one the udev rule opens to the user.
bool isMouseConfigInterface(int vendorId, const QList<HidCollection> &collections);

} // namespace pelmar
