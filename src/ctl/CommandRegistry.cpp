/*
 * Keeps the commands in the order they were added, which is also their order in the help, and
 * finds them by exact name.
 */
#include "CommandRegistry.h"

namespace pelmar::ctl {

void CommandRegistry::add(CtlCommand command)
{
    // Names must be unique, since find() stops at the first match.
    Q_ASSERT(!find(command.name));
    m_commands.append(std::move(command));
}

const CtlCommand *CommandRegistry::find(const QString &name) const
{
    for (const CtlCommand &command : m_commands) {
        // The pointer goes into the list, so a later add() may invalidate it.
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QString CommandRegistry::helpText() const
{
    QStringList synopses;
    qsizetype width = 0;
    for (const CtlCommand &command : m_commands) {
        synopses << (command.arguments.isEmpty() ? command.name : command.name + u' ' + command.arguments);
        width = qMax(width, synopses.last().size());
    }
    QString text = QStringLiteral("Commands:\n");
    for (qsizetype i = 0; i < m_commands.size(); ++i)
        text += QStringLiteral("  %1  %2\n").arg(synopses[i].leftJustified(width), m_commands[i].summary);
    return text;
}

} // namespace pelmar::ctl
