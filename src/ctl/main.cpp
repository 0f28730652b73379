#include "CommandGroups.h"
#include "CommandLine.h"
#include "CommandRegistry.h"
#include "CtlContext.h"
#include "ExitCode.h"

#include "common/AppInfo.h"
#include "i18n/LanguageService.h"
#include "storage/KeyValueStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>

using namespace pelmar;
using namespace pelmar::ctl;

namespace {

// The language the program last used, read without changing it.
QString storedLanguage()
{
    const KeyValueStore store;
    return LanguageService::normalizeLanguage(store.getItem(LanguageService::storageKey).value_or(QString()));
}

QCoro::Task<> runCommand(CtlContext &context, const CtlCommand &command, QStringList arguments)
{
    // A command whose synopsis names no arguments takes none.
    if (command.arguments.isEmpty() && !arguments.isEmpty()) {
        QCoreApplication::exit(context.usageError(QStringLiteral("%1 takes no arguments").arg(command.name)));
        co_return;
    }
    // An exception here (running out of memory, say) would otherwise stay in
    // the task and leave the event loop running with nothing left to do.
    int status = Failed;
    try {
        status = co_await command.run(context, std::move(arguments));
    } catch (const std::exception &error) {
        status = context.fail(QStringLiteral("%1 failed: %2").arg(command.name, QString::fromLocal8Bit(error.what())));
    } catch (...) {
        status = context.fail(QStringLiteral("%1 failed").arg(command.name));
    }
    QCoreApplication::exit(status);
}

// Memory that runs out where no command awaits the failure (a slot, a
// coroutine that runs on its own) would leave the event loop waiting for
// nothing; end the process instead.
[[noreturn]] void outOfMemory()
{
    static const char message[] = "pelmarctl: out of memory\n";
    std::fwrite(message, 1, sizeof message - 1, stderr);
    std::_Exit(Failed);
}

} // namespace

int main(int argc, char **argv)
{
    std::set_new_handler(outOfMemory);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmarctl"));
    QCoreApplication::setApplicationVersion(QLatin1String(AppInfo::version));

    CommandRegistry registry;
    registerCommandGroups(registry);

    const CommandLine line = parseCommandLine(app.arguments(), registry, storedLanguage());
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(qPrintable(line.helpText), stdout);
        return Success;
    case CommandLine::Action::Version:
        std::printf("pelmarctl %s\n", AppInfo::version);
        return Success;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "pelmarctl: %s\n", qPrintable(line.error));
        std::fputs("Try 'pelmarctl --help'.\n", stderr);
        return Usage;
    case CommandLine::Action::Run:
        break;
    }

    // The program's diagnostic lines are for the developer console; here
    // only warnings and errors go to stderr, next to the tool's own lines.
    QLoggingCategory::setFilterRules(QStringLiteral("pelmar.*.info=false"));

    CtlContext context(line.options);
    std::optional<QCoro::Task<>> task;
    QTimer::singleShot(0, &app, [&] { task.emplace(runCommand(context, *registry.find(line.command), line.arguments)); });
    return app.exec();
}
