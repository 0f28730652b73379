#pragma once

#include "device/link/MouseConfig.h"
#include "keys/ButtonAction.h"

// A write made from what this program last knew of the mouse's memory, put on
// top of what the mouse holds now: what the writer changed is written, what
// another program changed meanwhile is kept.
namespace pelmar::memory_merge {

// `base` is the block the writer started from, `mine` the block it wants
// written, `current` the block the mouse holds: each field of `mine` that
// differs from `base` wins, every other field comes from `current`.
MouseConfig settings(const MouseConfig &base, const MouseConfig &mine, const MouseConfig &current);

// The same per assignable button, by its four stored bytes: the records of
// `mine` are kept, and take the bytes of `current` where they are unchanged
// from `base` (their names are then stale).
ButtonTable buttons(const ButtonTable &base, const ButtonTable &mine, const ButtonTable &current);

} // namespace pelmar::memory_merge
