/*
 * Times the start-up steps against one shared timer: start() sets its zero, elapsedMs() reads it
 * and step() logs the reading, which is 0.0 until start() has run.
 */
#include "host/StartupTrace.h"

#include <QElapsedTimer>

Q_LOGGING_CATEGORY(lcStartup, "pelmar.startup", QtWarningMsg)

namespace pelmar::StartupTrace {

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void start()
{
    clock().start();
}

double elapsedMs()
{
    return clock().isValid() ? clock().nsecsElapsed() / 1e6 : 0.0;
}

void step(const char *what)
{
    qCInfo(lcStartup).noquote() << QString::number(elapsedMs(), 'f', 1) << "ms" << what;
}

} // namespace pelmar::StartupTrace
