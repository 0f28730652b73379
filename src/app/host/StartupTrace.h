#pragma once

#include <QLoggingCategory>

// "pelmar.startup": time stamps of the start-up steps, from process start.
// Off unless asked for (QT_LOGGING_RULES="pelmar.startup.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace pelmar::StartupTrace {

// Starts the start-up clock; main() calls it first thing.
void start();
// Milliseconds since start().
double elapsedMs();
// Logs "<ms> ms <step>" on the pelmar.startup category.
void step(const char *what);

} // namespace pelmar::StartupTrace
