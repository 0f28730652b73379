#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace pelmar::ctl {

class CtlContext;

// One pelmarctl command. `run` gets the arguments after the command name and
// returns an ExitCode.
struct CtlCommand
{
    QString name;
    QString arguments; // synopsis of the arguments, for the help; empty: the command takes none
    QString summary;
    std::function<QCoro::Task<int>(CtlContext &context, QStringList arguments)> run;
};

class CommandRegistry
{
public:
    void add(CtlCommand command);
    const CtlCommand *find(const QString &name) const;
    const QList<CtlCommand> &commands() const { return m_commands; }
    // The command list for --help.
    QString helpText() const;

private:
    QList<CtlCommand> m_commands;
};

} // namespace pelmar::ctl
