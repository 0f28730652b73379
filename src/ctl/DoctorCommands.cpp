// Commands that tell why the mouse cannot be used from this account: the
// hidraw nodes, the udev rule, the seat and the data folder.
#include "CommandGroups.h"
#include "CommandRegistry.h"
#include "CtlContext.h"
#include "ExitCode.h"

#include "common/DataPaths.h"
#include "common/ShellQuoted.h"
#include "device/hid/HidAccessCheck.h"
#include "device/hid/HidUsage.h"
#include "device/hid/UdevRule.h"
#include "storage/KeyValueStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace pelmar::ctl {
namespace {

// One line of the doctor's report. The finding functions fill it from brace lists in member order,
// and four of the five members are QString, so moving or inserting a member would put texts into
// the wrong field without a compile error. Only Status::Problem makes the command fail; Note is
// printed and leaves the exit status alone.
struct Finding
{
    enum class Status { Ok, Note, Problem };
    // Goes into the JSON output as "check"; the text output shows the status and the text without
    // it.
    QString check; // "hidraw", "udev-rule", "seat", "data-folder", "database"
    Status status = Status::Ok;
    QString text;
    // Ends in a colon where shell lines follow it, since the text output prints fixCommands
    // directly below.
    QString fix;         // what to do, in words
    QString fixCommands; // shell lines to paste, empty when there are none
};

// These words appear in the text output and as "status" in the JSON, so scripts may depend on
// them. The switch has no default, which lets the compiler warn when a new Status has no word
// here.
QString statusName(Finding::Status status)
{
    switch (status) {
    case Finding::Status::Ok: return QStringLiteral("ok");
    case Finding::Status::Note: return QStringLiteral("note");
    case Finding::Status::Problem: return QStringLiteral("problem");
    }
    return {};
}

// access() asks the kernel for the real user and group of this process, so ACLs and read-only
// mounts count too, which a look at the mode bits alone would miss. A path that does not exist
// gives false.
bool writableByUs(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

// Writes the IDs as four lowercase hex digits, padded with zeros: 0x1a2 becomes "01a2". This is
// the form in which lsusb shows them, so a user can compare the two.
QString vendorList()
{
    QStringList vendors;
    for (int vendorId : MouseVendorIds)
        vendors << QStringLiteral("%1").arg(vendorId, 4, 16, QLatin1Char('0'));
    return vendors.join(QStringLiteral(", "));
}

// Gives one finding for each node in the report, or a single Problem when there is none, so the
// result is never empty.
QList<Finding> nodeFindings(const HidAccessReport &report)
{
    QList<Finding> findings;
    if (report.nodes.isEmpty()) {
        findings.append({QStringLiteral("hidraw"), Finding::Status::Problem,
                         QStringLiteral("no hidraw node of the mouse's configuration interface (vendor IDs %1)").arg(vendorList()),
                         QStringLiteral("plug in the mouse's cable or receiver"), {}});
        return findings;
    }
    for (const HidrawNodeAccess &node : report.nodes) {
        // Starts as a Problem, and only Granted turns it into Ok. An Access value without a case
        // below would therefore be reported as a Problem with no fix, not pass as healthy.
        Finding finding{QStringLiteral("hidraw"), Finding::Status::Problem,
                        QStringLiteral("%1: %2, %3").arg(node.node, node.deviceText(), node.permissionsText()), {}, {}};
        switch (node.access) {
        case HidrawNodeAccess::Access::Granted:
            finding.status = Finding::Status::Ok;
            finding.text += QStringLiteral(": opens for reading and writing");
            break;
        case HidrawNodeAccess::Access::Denied:
            // In the words the program's own open failure uses, so that a
            // search for the error a user saw finds this line.
            finding.text = QStringLiteral("Permission denied opening %1: %2, %3")
                               .arg(node.node, node.deviceText(), node.permissionsText());
            finding.fix = QStringLiteral("run:");
            // fixFor gets the whole report and not just this node, so the commands can take the
            // state of the rule into account.
            finding.fixCommands = udevrule::fixFor(report);
            break;
        case HidrawNodeAccess::Access::Missing:
            // Two arguments fill three places, because arg() replaces every %1: the node's path
            // stands at the start and again before "does not exist".
            finding.text = QStringLiteral("%1: %2: listed by the kernel, but %1 does not exist")
                               .arg(node.node, node.deviceText());
            finding.fix = QStringLiteral("unplug the mouse and plug it in again");
            break;
        case HidrawNodeAccess::Access::Failed:
            // Appends to the starting text, so the line keeps the device and its permissions in
            // front of the error from the open attempt.
            finding.text += QStringLiteral(": cannot be opened: ") + node.error;
            finding.fix = QStringLiteral("unplug the mouse and plug it in again");
            break;
        }
        findings.append(finding);
    }
    return findings;
}

// The rule and the seat matter only while a node is out of reach.
QList<Finding> accessFindings(const HidAccessReport &report)
{
    // The test for an empty list is needed because any_of over no nodes is false, and a mouse
    // without any node counts as out of reach. With one node Granted and one Missing, needed is
    // true.
    const bool needed = report.nodes.isEmpty()
                        || std::any_of(report.nodes.cbegin(), report.nodes.cend(), [](const HidrawNodeAccess &node) {
                               return node.access != HidrawNodeAccess::Access::Granted;
                           });
    // How serious an absent rule, helper or seat is. If all nodes open, these are mere notes and
    // doctor can still succeed; if one does not, the same facts become problems.
    const Finding::Status missing = needed ? Finding::Status::Problem : Finding::Status::Note;

    QList<Finding> findings;
    switch (report.rule.state) {
    case UdevRuleInstall::State::Installed:
        findings.append({QStringLiteral("udev-rule"), Finding::Status::Ok,
                         QStringLiteral("udev rule installed: %1, its helper %2")
                             .arg(report.rule.path, report.rule.helperPath),
                         {}, {}});
        break;
    case UdevRuleInstall::State::Missing:
        // The folders in the text are cut from the full rule paths, so they follow udevrule when a
        // path changes there. constFirst() needs packagedPaths() to hold at least one entry.
        findings.append({QStringLiteral("udev-rule"), missing,
                         QStringLiteral("udev rule %1 is not installed in %2 or %3")
                             .arg(QLatin1String(udevrule::fileName), QFileInfo(udevrule::localPath()).path(),
                                  QFileInfo(udevrule::packagedPaths().constFirst()).path()),
                         QStringLiteral("install it:"), udevrule::installCommands(report.rule)});
        break;
    case UdevRuleInstall::State::Masked:
        // udev lets an empty file, or a link to /dev/null, hide a rule of the same name in a
        // folder of lower priority. A packaged rule can thus be present and still have no effect.
        findings.append({QStringLiteral("udev-rule"), missing,
                         QStringLiteral("udev rule masked: %1 is empty or links to /dev/null").arg(report.rule.path),
                         QStringLiteral("install it there:"), udevrule::installCommands(report.rule)});
        break;
    case UdevRuleInstall::State::HelperMissing: {
        // Without a helper built beside this program there is nothing to
        // copy: the package brings both.
        const bool built = !udevrule::builtHelper().isEmpty();
        // The value of built picks both the words and the commands, so the two choices must stay
        // in step: with no helper to copy, the fix names the package and carries no commands.
        // helperPaths() must hold at least two entries for at(0) and at(1).
        findings.append({QStringLiteral("udev-rule"), missing,
                         QStringLiteral("udev rule installed: %1, but its helper %2 is in neither %3 nor %4: the "
                                        "rule opens nothing")
                             .arg(report.rule.path, QLatin1String(udevrule::helperName),
                                  QFileInfo(udevrule::helperPaths().at(0)).path(),
                                  QFileInfo(udevrule::helperPaths().at(1)).path()),
                         built ? QStringLiteral("install the helper with the rule:")
                               : QStringLiteral("install the pelmar package, which holds both"),
                         built ? udevrule::installCommands(report.rule) : QString()});
        break;
    }
    }

    // The seat matters because uaccess gives a device's ACL to the user of the active session on
    // the local seat, so a correct rule alone does not open the mouse for a remote login.
    const SeatSession &session = report.session;
    if (session.isLocal()) {
        // A local session in the background is a Note even when a node is denied, since switching
        // to it is all the fix asks for.
        findings.append({QStringLiteral("seat"), session.active ? Finding::Status::Ok : Finding::Status::Note,
                         QStringLiteral("session %1 is on local seat %2%3: uaccess applies")
                             .arg(session.id, session.seat,
                                  session.active ? QString() : QStringLiteral(" (not the active session)")),
                         session.active ? QString() : QStringLiteral("switch to this session"), {}});
    } else {
        // The order matters: the session's id is put into the text only once a session was found.
        // What is left after the remote case is a session with no seat, such as a background
        // service.
        const QString why = !session.found ? QStringLiteral("no logind session found for this process")
                            : session.remote ? QStringLiteral("session %1 is remote").arg(session.id)
                                             : QStringLiteral("session %1 has no seat").arg(session.id);
        // The paths for a temporary grant. When no node was denied there is nothing to grant, and
        // the finding offers the login advice without commands.
        QStringList denied;
        for (const HidrawNodeAccess &node : report.denied())
            denied << node.node;
        findings.append({QStringLiteral("seat"), missing,
                         why + QStringLiteral(": uaccess gives the mouse only to the user at the computer's own seat"),
                         denied.isEmpty() ? QStringLiteral("log in at the computer itself")
                                          : QStringLiteral("log in at the computer itself, or give yourself access "
                                                           "until the mouse is unplugged:"),
                         denied.isEmpty() ? QString() : udevrule::grantCommands(denied)});
    }
    return findings;
}

// Gives two findings, one for the folder and one for the database in it. It takes no root, so
// doctor --root still examines this account's own data folder.
QList<Finding> storageFindings()
{
    QList<Finding> findings;
    const QString folder = dataDirectory();
    const QFileInfo folderInfo(folder);
    // QFileInfo follows links, so a link to a writable folder passes as well.
    if (folderInfo.isDir() && writableByUs(folder)) {
        findings.append({QStringLiteral("data-folder"), Finding::Status::Ok,
                         QStringLiteral("data folder (profiles, macros, simulated mouse) writable: ") + folder, {}, {}});
    } else {
        // Tells three failures apart: no such path, a path that is no folder, and a folder without
        // write access. Only the last gets a chown command, as a new owner would not cure the
        // other two. The colon after "$USER" makes chown set the group to the user's login group
        // too, and shellQuoted keeps a path with spaces one word.
        const bool exists = folderInfo.exists();
        findings.append({QStringLiteral("data-folder"), Finding::Status::Problem,
                         QStringLiteral("data folder %1: %2")
                             .arg(folder, !exists               ? QStringLiteral("cannot be created")
                                          : !folderInfo.isDir() ? QStringLiteral("is not a folder")
                                                                : QStringLiteral("not writable")),
                         exists && folderInfo.isDir()
                             ? QStringLiteral("give it back to yourself:")
                             : QStringLiteral("make it a folder you can write, or set PELMAR_DATA_DIR to one"),
                         exists && folderInfo.isDir() ? QStringLiteral("sudo chown -R \"$USER\": %1").arg(shellQuoted(folder))
                                                      : QString()});
    }

    const QString database = QDir(folder).filePath(QLatin1String(KeyValueStore::fileName));
    const QFileInfo databaseInfo(database);
    // Must come before the plain test for existence: exists() follows the link and is false for a
    // dangling one, which would otherwise be noted as a database not made yet.
    if (databaseInfo.isSymLink() && !databaseInfo.exists()) {
        // The store leaves such a link alone and stays closed: nothing is saved.
        findings.append({QStringLiteral("database"), Finding::Status::Problem,
                         QStringLiteral("database %1: links to %2, which does not exist")
                             .arg(database, databaseInfo.symLinkTarget()),
                         QStringLiteral("remove the link; the program makes a new database:"),
                         QStringLiteral("rm %1").arg(shellQuoted(database))});
    } else if (!databaseInfo.exists()) {
        // A Note and not a Problem, so an account that has not saved anything yet still gets a
        // successful exit status.
        findings.append({QStringLiteral("database"), Finding::Status::Note,
                         QStringLiteral("database %1 does not exist yet").arg(database), {}, {}});
    } else if (databaseInfo.isFile() && writableByUs(database)) {
        findings.append({QStringLiteral("database"), Finding::Status::Ok,
                         QStringLiteral("database writable: ") + database, {}, {}});
    } else {
        // As with the folder, chown is offered only where ownership can be the cause. Something
        // else under that name, such as a folder, has to be moved away instead.
        findings.append({QStringLiteral("database"), Finding::Status::Problem,
                         QStringLiteral("database %1: %2")
                             .arg(database, databaseInfo.isFile() ? QStringLiteral("not writable")
                                                                  : QStringLiteral("is not a file")),
                         databaseInfo.isFile() ? QStringLiteral("give it back to yourself:")
                                               : QStringLiteral("move it out of the way; the program makes a new one"),
                         databaseInfo.isFile() ? QStringLiteral("sudo chown \"$USER\": %1").arg(shellQuoted(database))
                                               : QString()});
    }
    return findings;
}

// Reads the arguments, collects the findings, prints them and turns them into the exit status. The
// context is held by reference and must outlive the task; the arguments are a copy of its own.
QCoro::Task<int> doctor(CtlContext &context, QStringList arguments)
{
    // The running system unless --root names another folder. If the option is given twice, the
    // last one wins.
    QString root = QStringLiteral("/");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The second test guards the ++i below: a closing "--root" without a value falls through
        // to the usage error.
        if (arguments[i] == QLatin1String("--root") && i + 1 < arguments.size()) {
            root = arguments[++i];
        } else if (arguments[i].startsWith(QStringLiteral("--root="))) {
            // 7 is the length of "--root=", so "--root=/mnt/pc" gives "/mnt/pc".
            root = arguments[i].mid(7);
        } else {
            co_return context.usageError(QStringLiteral("doctor takes only --root DIR, not \"%1\"").arg(arguments[i]));
        }
    }
    if (!QFileInfo(root).isDir())
        co_return context.usageError(QStringLiteral("--root: \"%1\" is not a folder").arg(root));

    // One run serves both nodeFindings and accessFindings, so the node lines and the judgement of
    // rule and seat rest on the same state.
    const HidAccessReport report = HidAccessCheck(root).run();
    // This order is also the order of the output: nodes, rule, seat, data folder, database.
    const QList<Finding> findings = nodeFindings(report) + accessFindings(report) + storageFindings();
    const bool healthy = std::none_of(findings.cbegin(), findings.cend(),
                                      [](const Finding &f) { return f.status == Finding::Status::Problem; });

    if (context.options().json) {
        // Each finding carries all five keys, with empty strings where there is no fix, so a
        // reader need not test for missing ones. ordered_json keeps the keys in the order written
        // here.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Finding &finding : findings) {
            list.push_back({{"check", finding.check.toStdString()},
                            {"status", statusName(finding.status).toStdString()},
                            {"text", finding.text.toStdString()},
                            {"fix", finding.fix.toStdString()},
                            {"commands", finding.fixCommands.toStdString()}});
        }
        context.printJson(list);
    } else {
        // Commands stand at the start of their lines so that they paste as
        // they are (an indented EOF would not end the rule's text).
        for (const Finding &finding : findings) {
            context.print(QStringLiteral("%1: %2").arg(statusName(finding.status), finding.text));
            if (!finding.fix.isEmpty())
                context.print(QStringLiteral("  fix: ") + finding.fix);
            if (!finding.fixCommands.isEmpty())
                context.print(finding.fixCommands);
        }
    }
    // The same for text and JSON output. Findings of ok, note and ok give 0; a single problem
    // among them gives 1.
    co_return healthy ? Success : Failed;
}

QCoro::Task<int> printUdevRule(CtlContext &context, QStringList)
{
    QString rule = udevrule::text();
    if (rule.isEmpty())
        co_return context.fail(QStringLiteral("the udev rule is missing from this build"));
    // The final newline is dropped, so the text reaches print() the way doctor's status lines do,
    // without one. "a\nb\n" is passed on as "a\nb".
    if (rule.endsWith(u'\n'))
        rule.chop(1);
    context.print(rule);
    co_return Success;
}

} // namespace

// Each entry holds the command's name, its arguments as the help shows them, a description and the
// handler. The argument text must match what doctor() accepts, as nothing here ties the two
// together.
void registerDoctorCommands(CommandRegistry &registry)
{
    registry.add({QStringLiteral("doctor"), QStringLiteral("[--root DIR]"),
                  QStringLiteral("Check access to the mouse and the data folder; print the fix for each problem"),
                  doctor});
    registry.add({QStringLiteral("udev-rule"), {},
                  QStringLiteral("Print the udev rule that gives the user at the seat access to the mouse"),
                  printUdevRule});
}

} // namespace pelmar::ctl
