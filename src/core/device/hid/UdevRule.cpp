/*
 * Supplies the udev rule's text, the places where it and its helper live, and the shell commands
 * that install or apply them. fixFor() chooses among the commands from an access report, and
 * installCommands() joins the rule, the helper step and the reload into one text to paste. Nothing
 * here runs a command; the functions only return strings.
 */
#include "device/hid/UdevRule.h"

#include "common/ShellQuoted.h"
#include "device/hid/HidAccessCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace pelmar::udevrule {

QString text()
{
    QFile file(QStringLiteral(":/pelmar/udev/%1").arg(QLatin1String(fileName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString localPath()
{
    return QStringLiteral("/etc/udev/rules.d/%1").arg(QLatin1String(fileName));
}

QStringList packagedPaths()
{
    return {QStringLiteral("/usr/lib/udev/rules.d/%1").arg(QLatin1String(fileName)),
            QStringLiteral("/lib/udev/rules.d/%1").arg(QLatin1String(fileName))};
}

QStringList helperPaths()
{
    return {QStringLiteral("/usr/lib/udev/%1").arg(QLatin1String(helperName)),
            QStringLiteral("/lib/udev/%1").arg(QLatin1String(helperName))};
}

QString builtHelper()
{
    // applicationDirPath() needs an application object, so without one no helper is reported.
    if (!QCoreApplication::instance())
        return {};
    const QFileInfo helper(QCoreApplication::applicationDirPath() + QStringLiteral("/../udev/")
                           + QLatin1String(helperName));
    // The canonical path removes the "/../" step, so the command shown to the user names the real
    // location.
    return helper.isFile() && helper.isExecutable() ? helper.canonicalFilePath() : QString();
}

QString applyCommands()
{
    return QStringLiteral("sudo udevadm control --reload-rules\n"
                          "sudo udevadm trigger --subsystem-match=hidraw");
}

QString installCommands(const UdevRuleInstall &install)
{
    // The rule's own lines only: the commands stay short enough to read
    // before pasting them into a terminal.
    QStringList rules;
    for (const QString &line : text().split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(u'#'))
            rules << trimmed;
    }
    QString helper;
    const QString built = builtHelper();
    // The helper step is left out when a helper is already installed or this program has none to
    // offer.
    if (install.helperPath.isEmpty() && !built.isEmpty())
        helper = QStringLiteral("sudo install -m 755 %1 %2\n").arg(shellQuoted(built), helperPaths().constFirst());
    // The quoted 'EOF' stops the shell from expanding dollar signs in the rule. One arg() call
    // fills all four places together, so percent sequences inside the rule text are not taken for
    // places.
    return QStringLiteral("%1sudo tee %2 >/dev/null <<'EOF'\n%3\nEOF\n%4")
        .arg(helper, localPath(), rules.join(u'\n'), applyCommands());
}

QString grantCommands(const QStringList &nodes)
{
    // The user's own shell expands $USER before sudo starts, so the entry names that user and not
    // root.
    return QStringLiteral("sudo setfacl -m u:\"$USER\":rw %1").arg(nodes.join(u' '));
}

QString fixFor(const HidAccessReport &report)
{
    // The order matters: a rule that is not fully installed comes first, whatever the session.
    // Only with the rule in place does the kind of session decide.
    if (report.rule.state != UdevRuleInstall::State::Installed)
        return installCommands(report.rule);
    if (!report.session.isLocal()) {
        QStringList nodes;
        for (const HidrawNodeAccess &node : report.denied())
            nodes << node.node;
        return grantCommands(nodes);
    }
    // With the rule installed and a local seat, the nodes only need udev to process them again.
    return applyCommands();
}

} // namespace pelmar::udevrule
