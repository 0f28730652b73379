#pragma once

#include <QString>

namespace pelmar {

// The file name of the executable that process `pid` runs: the target of
// /proc/PID/exe, or the process's `comm` where that link cannot be read
// (another user's process, a kernel thread). Empty when neither can be read.
// `procRoot` is "/proc" except in tests.
QString executableName(qint64 pid, const QString &procRoot = QStringLiteral("/proc"));

} // namespace pelmar
