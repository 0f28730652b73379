/*
 * Gives fuzz targets one-time Qt setup, a temporary folder shared by the whole process, and an
 * abort that turns a broken property into a crash.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace pelmar::fuzz {

namespace {

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void ensureApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The replay program brings its own application, and Qt allows only one at a time.
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv, so they must live as long as it
        // does.
        static int argc = 1;
        static char name[] = "pelmar-fuzz";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("PELMAR_FUZZ_LOG"))
        qInstallMessageHandler(quietHandler);
}

QString scratchDirectory()
{
    static const QString shm = QStringLiteral("/dev/shm");
    // Made on the first call and removed at normal exit; abort() skips static destructors, so a
    // crash leaves the folder behind.
    static QTemporaryDir dir(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/pelmar-fuzz-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/pelmar-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        std::abort();
    }
    return dir.path();
}

void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "broken property: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

} // namespace pelmar::fuzz
