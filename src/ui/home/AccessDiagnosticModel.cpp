/*
 * Finds out whether hidraw nodes are denied to the program and keeps the explanation and the
 * fixing commands for the footer. refresh() does all the work: it runs the check, derives the
 * texts, signals if one differs, and starts or stops the repeat timer. Being active means having
 * commands to show, so m_commands drives both the footer and the timer.
 */
#include "home/AccessDiagnosticModel.h"

#include "common/AppInfo.h"
#include "common/Logging.h"
#include "components/DeviceAccess.h"
#include "device/hid/UdevRule.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pelmar {

AccessDiagnosticModel::AccessDiagnosticModel(QObject *parent)
    : QObject(parent)
{
    m_recheck.setInterval(recheckIntervalMs);
    connect(&m_recheck, &QTimer::timeout, this, &AccessDiagnosticModel::refresh);
}

// The separate flag tells an empty check set on purpose, which reports nothing, from none set,
// which uses the host's.
void AccessDiagnosticModel::setCheck(Check check)
{
    m_check = std::move(check);
    m_checkSet = true;
}

QString AccessDiagnosticModel::versionLine() const
{
    return QStringLiteral("%1 %2").arg(QLatin1String(AppInfo::productName), QLatin1String(AppInfo::version));
}

void AccessDiagnosticModel::refresh()
{
    const Check &check = m_checkSet ? m_check : DeviceAccess::accessCheck();
    const HidAccessReport report = check ? check() : HidAccessReport{};
    const QList<HidrawNodeAccess> denied = report.denied();

    QString reasonKey;
    QString device;
    QStringList nodes;
    QString permissions;
    QString commands;
    // With nothing denied the texts stay empty, which clears an earlier problem below.
    if (!denied.isEmpty()) {
        // The first cause that applies wins: a rule that is not installed, then a session that is
        // not local, and only then a rule that is installed but not in effect.
        reasonKey = report.rule.state != UdevRuleInstall::State::Installed ? QStringLiteral("diagRuleMissing")
                    : !report.session.isLocal()                              ? QStringLiteral("diagNoLocalSeat")
                                                                             : QStringLiteral("diagRuleNotApplied");
        // Device and permissions describe the first denied node only, while the node list names
        // them all.
        device = denied.constFirst().deviceText();
        for (const HidrawNodeAccess &node : denied)
            nodes << node.node;
        permissions = denied.constFirst().permissionsText();
        commands = udevrule::fixFor(report);
    }

    // Read before m_commands is replaced, because isActive() depends on it.
    const bool wasActive = isActive();
    if (reasonKey != m_reasonKey || device != m_device || nodes.join(QStringLiteral(", ")) != m_nodes
        || permissions != m_permissions || commands != m_commands) {
        m_reasonKey = reasonKey;
        m_device = device;
        m_nodes = nodes.join(QStringLiteral(", "));
        m_permissions = permissions;
        // The copied mark holds only for the commands on display, so other commands take it away.
        if (commands != m_commands)
            setCopied(false);
        m_commands = commands;
        // Logged only when the state flips, so the repeated checks do not fill the log.
        if (isActive() != wasActive) {
            if (isActive())
                qCWarning(lcUi).noquote()
                    << QStringLiteral("cannot open %1 (%2): permission denied").arg(m_nodes, m_permissions);
            else
                qCInfo(lcUi) << "the mouse's hidraw nodes open again";
        }
        emit changed();
    }
    // Starting a running timer restarts it, so the next check comes a full interval after the
    // latest refresh.
    if (isActive())
        m_recheck.start();
    else
        m_recheck.stop();
}

void AccessDiagnosticModel::copyCommands()
{
    if (m_commands.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(m_commands);
        setCopied(true);
    }
}

void AccessDiagnosticModel::setCopied(bool copied)
{
    if (m_copied == copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}

} // namespace pelmar
