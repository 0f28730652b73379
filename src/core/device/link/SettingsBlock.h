#pragma once

#include "device/link/MouseConfig.h"

#include <QByteArray>

#include <optional>

// Wire form of the settings block: the settings-write frame and the decoding
// of a settings-read reply.
namespace pelmar::settings {

inline constexpr double minDpi = 50;
inline constexpr double maxDpi = 50000;

// The settings the mouse runs with when it reports that it holds none.
MouseConfig builtinSettings();

// `value` limited to 50..50000; not-a-number gives 50.
double validateDpiValue(double value);

// The 65-byte settings-write frame. Each byte is the low eight bits of its
// value; values are sent as given, and an absent field is sent as 0.
QByteArray writeFrame(const MouseConfig &config);

// The block in a settings-read reply: the built-in settings when the mouse
// reports that it holds none; nothing when the reply is shorter than the block
// (an empty reply means the mouse did not answer).
std::optional<MouseConfig> decodeReply(const QByteArray &reply);

} // namespace pelmar::settings
