#pragma once

#include "CtlContext.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelmar::ctl {

class CommandRegistry;

// The parsed command line: global options, then a command and its arguments.
struct CommandLine
{
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    GlobalOptions options;
    QString command;
    QStringList arguments;
    QString error;      // for UsageError
    QString helpText;   // for Help and UsageError
};

CommandLine parseCommandLine(const QStringList &arguments, const CommandRegistry &registry,
                             const QString &defaultLanguage);

} // namespace pelmar::ctl
