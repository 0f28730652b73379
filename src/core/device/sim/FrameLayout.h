#pragma once

#include <QByteArray>
#include <QString>

namespace pelmar::sim {

// Checks a frame's 64 data bytes against the fixed layout of its command: the
// marker, the fixed bytes after the command code, and zero in every byte that
// carries nothing. Returns an empty string for a well-formed frame, otherwise
// the reason the firmware refuses it.
QString checkFrameLayout(const QByteArray &data);

} // namespace pelmar::sim
