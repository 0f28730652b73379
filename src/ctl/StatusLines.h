#pragma once

#include "keys/Translate.h"

#include <QString>

namespace pelmar::ctl {

// Lines that `info` and `status` both print, worded the same in both.
QString connectionLine(const QString &connectMode, const Translate &t);
QString batteryLine(int batteryValue, int chargeFlag, const Translate &t);

} // namespace pelmar::ctl
