// Commands that work as the settings page does: through a device session, so
// that profiles and macros stored on this PC take part.
#include "CommandGroups.h"
#include "CommandRegistry.h"
#include "CtlContext.h"
#include "ExitCode.h"
#include "StatusLines.h"

#include "common/UserFile.h"
#include "device/hid/HidRegistry.h"
#include "device/link/ConnectedMouse.h"
#include "device/link/MouseProtocol.h"
#include "session/DeviceSession.h"
#include "session/ProfileLinks.h"
#include "session/ProfileTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelmar::ctl {
namespace {

using Json = nlohmann::ordered_json;
using SessionPtr = std::unique_ptr<DeviceSession>;

// An empty name means that --device did not narrow the choice, so the message does not mention
// one.
QString noMouseMessage(const QString &wanted)
{
    return wanted.isEmpty() ? QStringLiteral("no mouse found") : QStringLiteral("no mouse named \"%1\" found").arg(wanted);
}

// A session connected to the mouse that --device picks, or null after
// printing why.
QCoro::Task<SessionPtr> connectSession(CtlContext &context)
{
    // On null the command handlers return Failed and print nothing more, so a failure has to be
    // reported before this function returns.
    const std::optional<CtlContext::SessionParts> parts = context.sessionParts();
    if (!parts)
        co_return SessionPtr{};
    SessionPtr session = std::make_unique<DeviceSession>(parts->registry, parts->link, parts->store, context.translate());
    // The tool acts for the user directly: every present mouse, no grants.
    const QString wanted = context.options().deviceName;
    // The source stays with the session after this coroutine has ended. It therefore copies the
    // wanted name, while the context is captured by reference and must outlive the session. The
    // filters it is handed are ignored, as matchingDevices() makes the choice.
    session->setDeviceSource([&context, wanted](const QList<HidDeviceFilter> &) {
        // A lookup that yields no list counts as no device, which ends in the "no mouse" message
        // below.
        QList<HidDeviceInfo> devices = context.matchingDevices().value_or(QList<HidDeviceInfo>{});
        // Part of the name is enough, in any case: "pro" keeps "Mouse Pro". A device without a
        // product name counts as having an empty one, so it drops out as soon as a name is wanted.
        devices.removeIf([&](const HidDeviceInfo &d) {
            return !wanted.isEmpty() && !d.productName.value_or(QString()).contains(wanted, Qt::CaseInsensitive);
        });
        // Hands over one device at most, the first match, so the session has nothing to choose
        // from. An empty list stays empty.
        return devices.mid(0, 1);
    });
    QList<HidDeviceFilter> filters;
    filters.append(DeviceSession::configInterfaceFilter);
    if (!co_await session->connectMouse(filters)) {
        context.fail(noMouseMessage(wanted));
        co_return SessionPtr{};
    }
    // A connected session does not yet mean that the mouse replied, so this is asked separately,
    // and only after connecting has given it a chance to answer.
    if (!context.deviceAnswered()) {
        context.fail(QStringLiteral("the mouse does not answer"));
        co_return SessionPtr{};
    }
    co_return session;
}

// A profile position given on the command line, or nothing after a usage error.
std::optional<int> profilePosition(CtlContext &context, const DeviceSession &session, const QString &argument)
{
    // ok turns false for text that is not a whole number, such as "abc" or "2x". With three
    // profiles, 0 to 2 pass, and "3" brings the message "the device has profiles 0 to 2". Callers
    // turn the empty result into the Usage status.
    bool ok = false;
    const int position = argument.toInt(&ok);
    if (!ok || position < 0 || position >= session.profile()->count()) {
        context.usageError(QStringLiteral("no profile %1; the device has profiles 0 to %2")
                               .arg(argument)
                               .arg(session.profile()->count() - 1));
        return std::nullopt;
    }
    return position;
}

// How the screens show a button: macro names as they are, other names through
// the text lookup.
QString buttonLabel(const ButtonAction &button, const Translate &t)
{
    // A macro's name is the user's own text; looked up, it could be swapped for a translation if
    // it happened to equal a text key.
    return button.type == ActionType::Macro ? button.keyName : t(button.keyName);
}

// Gathers the values once from the connected session, then prints them either as one JSON object
// or as lines. Extra arguments are ignored.
QCoro::Task<int> showStatus(CtlContext &context, QStringList)
{
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    const Translate t = context.translate();
    const DeviceSession &s = *session;
    // Cuts the table to the buttons that can be assigned; a shorter table is taken whole.
    const ButtonTable buttons = s.mouseKeys().mid(0, protocol::assignableButtons);
    // Without settings this is a JSON null, so the key stays present in the JSON output and the
    // text output prints "null".
    const Json settings = s.mouseConfigInfo() ? s.mouseConfigInfo()->toJson() : Json(nullptr);

    if (context.options().json) {
        Json status{{"deviceName", s.deviceName().toStdString()},
                    {"connectMode", s.connectMode().toStdString()},
                    {"deviceVersion", s.deviceVersion().toStdString()},
                    {"battery", s.battery()},
                    {"chargeFlag", s.chargeFlag()},
                    {"hasMacroType4", s.hasMacroType4()}};
        Json keys = Json::array();
        for (const ButtonAction &button : buttons) {
            // The label is added beside the button's stored fields, so scripts get the raw values
            // together with the name the screens show.
            Json key = button.toJson();
            key["label"] = buttonLabel(button, t).toStdString();
            keys.push_back(key);
        }
        status["mouseKeys"] = keys;
        status["mouseConfigInfo"] = settings;
        context.printJson(status);
        co_return Success;
    }

    context.print(QStringLiteral("Device: %1").arg(s.deviceName()));
    context.print(connectionLine(s.connectMode(), t));
    context.print(QStringLiteral("Firmware: %1").arg(s.deviceVersion()));
    context.print(batteryLine(s.battery(), s.chargeFlag(), t));
    context.print(QStringLiteral("Macro type 4: %1").arg(s.hasMacroType4() ? QStringLiteral("yes") : QStringLiteral("no")));
    context.print(QStringLiteral("Buttons:"));
    // The brackets hold the raw action: type 1 with codes 4, 0 and 0 ends the line in "(1/4/0/0)".
    // This keeps buttons with the same label distinguishable.
    for (const ButtonAction &button : buttons) {
        context.print(QStringLiteral("  %1  %2  (%3/%4/%5/%6)")
                          .arg(button.index)
                          .arg(buttonLabel(button, t))
                          .arg(button.type)
                          .arg(button.code1)
                          .arg(button.code2)
                          .arg(button.code3));
    }
    context.print(QStringLiteral("Settings:"));
    context.print(QString::fromStdString(settings.dump(2)));
    co_return Success;
}

QCoro::Task<int> listProfiles(CtlContext &context, QStringList)
{
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    const Translate t = context.translate();
    // A reference into the session's store, so the session has to stay alive until the list is
    // printed.
    const QList<Profile> &profiles = session->profile()->profiles();
    if (context.options().json) {
        Json list = Json::array();
        for (const Profile &profile : profiles)
            list.push_back(profile.toJson());
        context.printJson(list);
        co_return Success;
    }
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        // Gives lines like "* 0  Name". The number is the position that the other profile commands
        // take as N, so it has to count from 0 here as well.
        context.print(QStringLiteral("%1 %2  %3")
                          .arg(profiles.at(i).isActive() ? QLatin1Char('*') : QLatin1Char(' '))
                          .arg(i)
                          .arg(t(profiles.at(i).name())));
    }
    co_return Success;
}

QCoro::Task<int> exportProfile(CtlContext &context, QStringList arguments)
{
    // The number of arguments is checked before connecting, so a mistyped command is refused even
    // with no mouse plugged in. The profile number has to wait, because the session supplies the
    // range.
    if (arguments.size() != 2)
        co_return context.usageError(QStringLiteral("profile-export takes a profile number and a file or folder"));
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    const std::optional<int> position = profilePosition(context, *session, arguments.at(0));
    if (!position)
        co_return Usage;
    const Profile &profile = session->profile()->profiles().at(*position);

    // A folder gets the file name the settings page would offer.
    QString path = arguments.at(1);
    // A path that does not exist yet is no folder, so it is used as the file's name as it stands.
    // For a folder the translated profile name goes through safeFileName: "/tmp" and a name "Game"
    // that needs no change give "/tmp/Game.json".
    if (QFileInfo(path).isDir()) {
        const Translate t = context.translate();
        path = QDir(path).filePath(ProfileTransfer::safeFileName(t(profile.name())) + QStringLiteral(".json"));
    }
    QString error;
    if (!userfile::write(path, ProfileTransfer::exportFile(profile, session->deviceName()), &error))
        co_return context.fail(QStringLiteral("cannot write %1: %2").arg(path, error));
    // Prints the path really written, which the caller could not know beforehand when a folder was
    // given.
    context.print(path);
    co_return Success;
}

QCoro::Task<int> importProfile(CtlContext &context, QStringList arguments)
{
    // The file is read before the session is made, so a wrong path is reported as a usage error
    // whether or not a mouse is there.
    if (arguments.size() != 1)
        co_return context.usageError(QStringLiteral("profile-import takes one file"));
    const QString path = arguments.at(0);
    QString error;
    const std::optional<QByteArray> text = userfile::read(path, &error);
    if (!text)
        co_return context.usageError(QStringLiteral("cannot read %1: %2").arg(path, error));
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;

    using Outcome = ProfileTransfer::ImportOutcome;
    // Works on the session's own store, with the name of the connected device at hand. Its outcome
    // decides below both the wording and the exit status.
    const auto result = ProfileTransfer::importProfile(*text, session->deviceName(), *session->profile());
    const ProfileTransfer::Message message = ProfileTransfer::messageFor(result.outcome);
    // An empty status marks the case for which there is no message to show, an empty file. It has
    // to be handled before the title is used for the general wording.
    if (message.status.isEmpty())
        co_return context.usageError(QStringLiteral("%1 is empty; nothing imported").arg(path));
    const Translate t = context.translate();
    // The title alone, or "title: description" when the outcome has a description; both the
    // success line and the refusal are built from it.
    QString line = t(message.titleKey);
    if (!message.descriptionKey.isEmpty())
        line += QStringLiteral(": ") + t(message.descriptionKey);
    if (result.outcome == Outcome::Imported) {
        context.print(QStringLiteral("%1: %2").arg(line, t(result.name)));
        // The import can take application links away from another profile. The user is told, since
        // that profile will no longer come up for these applications.
        if (!result.movedLinks.isEmpty()) {
            QStringList applications;
            for (const AppLink &link : std::as_const(result.movedLinks))
                applications.append(link.label());
            context.print(QStringLiteral("linked to %1 instead of another profile: %2")
                              .arg(t(result.name), applications.join(QStringLiteral(", "))));
        }
        co_return Success;
    }
    const QString refusal = QStringLiteral("cannot import %1: %2").arg(path, line);
    // A full list or a store that cannot be written is the state of this
    // PC; anything else is wrong with the file.
    if (result.outcome == Outcome::ListFull || result.outcome == Outcome::NotSaved)
        co_return context.fail(refusal);
    co_return context.usageError(refusal);
}

// The steps run from harmless to lasting: check the arguments, check the profile, store the active
// mark, send to the mouse. A failure at one step stops the later ones.
QCoro::Task<int> activateProfile(CtlContext &context, QStringList arguments)
{
    if (arguments.size() != 1)
        co_return context.usageError(QStringLiteral("profile-activate takes a profile number"));
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    const std::optional<int> position = profilePosition(context, *session, arguments.at(0));
    if (!position)
        co_return Usage;
    ProfileStore &store = *session->profile();
    // A copy and not a reference, because store.activeProfile() below changes the store this
    // profile comes from.
    const Profile profile = store.profiles().at(*position);
    // As on the settings page: the active profile is not sent again.
    if (profile.isActive()) {
        context.print(QStringLiteral("profile %1 is already active").arg(*position));
        co_return Success;
    }
    // Checked first, so that a profile that cannot be loaded is not left
    // marked active.
    const QString unusable = QStringLiteral("profile %1 has no usable buttons or settings").arg(*position);
    if (!profile.isSendable())
        co_return context.fail(unusable);
    // sendActiveProfile() takes no position, so the index set here and the mark stored next must
    // both be in place before it is called.
    session->setProfileIndex(*position);
    // If the mark cannot be stored, nothing is sent, so the mouse does not end up with a profile
    // that this PC does not record as active.
    if (!store.activeProfile(*position))
        co_return context.fail(QStringLiteral("cannot store which profile is active: %1").arg(store.lastSaveError()));
    // Refused gets the same words as the isSendable() check above. On Unanswered the stored mark
    // is left in place, which is why the message can promise another attempt at the next
    // connection.
    switch (co_await session->sendActiveProfile()) {
    case DeviceSession::ProfileSent::Refused:
        co_return context.fail(unusable);
    case DeviceSession::ProfileSent::Unanswered:
        co_return context.fail(
            QStringLiteral("the mouse did not take profile %1; it is sent again when the mouse next connects")
                .arg(*position));
    case DeviceSession::ProfileSent::Taken:
        break;
    }
    co_return Success;
}

// Links and unlinks go to the list as stored at that moment, as every profile
// change does.
QCoro::Task<int> changeLink(CtlContext &context, QStringList arguments, bool link)
{
    // One body serves both commands; the name is needed so that the usage errors show the one the
    // user typed.
    const QString command = link ? QStringLiteral("profile-link") : QStringLiteral("profile-unlink");
    // An application of nothing but blanks is refused here, before it is parsed and before a mouse
    // is needed.
    if (arguments.size() != 2 || arguments.at(1).trimmed().isEmpty())
        co_return context.usageError(QStringLiteral("%1 takes a profile number and an application").arg(command));
    const AppLink wanted = profile_links::fromArgument(arguments.at(1));
    if (wanted.executable.isEmpty())
        co_return context.usageError(QStringLiteral("%1 is no executable file name").arg(arguments.at(1)));
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    const std::optional<int> position = profilePosition(context, *session, arguments.at(0));
    if (!position)
        co_return Usage;
    ProfileStore &store = *session->profile();
    // Starts as true because linking never sets it; only the unlink branch can find that there was
    // nothing to remove.
    bool found = true;
    // The change is given as a function from the current list to the new one, so it is applied to
    // what the store holds at that moment and not to a list read earlier.
    const bool saved = store.setProfiles([&](const QList<Profile> &profiles) {
        if (link)
            return profile_links::linked(profiles, *position, wanted);
        // Unlinking compares with the typed text and not with the parsed link. A result equal to
        // the input means that no link matched, which is reported after the store call has
        // returned.
        QList<Profile> result = profile_links::unlinked(profiles, *position, arguments.at(1).trimmed());
        found = result != profiles;
        return result;
    });
    // Tested before found, so that a failed save is reported as such.
    if (!saved)
        co_return context.fail(QStringLiteral("cannot store the links: %1").arg(store.lastSaveError()));
    if (!found)
        co_return context.usageError(
            QStringLiteral("profile %1 is not linked to %2").arg(*position).arg(arguments.at(1).trimmed()));
    co_return Success;
}

// Awaits the shared body instead of just returning its task, so this coroutine and the arguments
// it received live until the change is done.
QCoro::Task<int> linkApplication(CtlContext &context, QStringList arguments)
{
    co_return co_await changeLink(context, std::move(arguments), true);
}

QCoro::Task<int> unlinkApplication(CtlContext &context, QStringList arguments)
{
    co_return co_await changeLink(context, std::move(arguments), false);
}

// Shows the links from the profile's side. The JSON gives stored names with executable and window
// class apart; the text gives translated names and ready-made labels.
QCoro::Task<int> listLinks(CtlContext &context, QStringList)
{
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    const Translate t = context.translate();
    const QList<Profile> &profiles = session->profile()->profiles();
    if (context.options().json) {
        Json list = Json::array();
        for (qsizetype i = 0; i < profiles.size(); ++i) {
            Json links = Json::array();
            for (const AppLink &link : profiles.at(i).appLinks())
                links.push_back({{"executable", link.executable.toStdString()}, {"windowClass", link.windowClass.toStdString()}});
            // The position is written out although it equals the index in the array, so an entry
            // picked out by a script still says which N to pass to the other commands.
            list.push_back({{"profile", i}, {"name", profiles.at(i).name().toStdString()}, {"appLinks", links}});
        }
        context.printJson(list);
        co_return Success;
    }
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        QStringList labels;
        for (const AppLink &link : profiles.at(i).appLinks())
            labels.append(link.label());
        // A profile without links still gets its line, with a dash: "2  Work: -". Every position
        // is thus visible in the list.
        context.print(QStringLiteral("%1  %2: %3")
                          .arg(i)
                          .arg(t(profiles.at(i).name()))
                          .arg(labels.isEmpty() ? QStringLiteral("-") : labels.join(QStringLiteral(", "))));
    }
    co_return Success;
}

// Acts on the mouse that connectSession picked, so --device decides which one is reset. It asks
// for no confirmation and ignores extra arguments.
QCoro::Task<int> restoreFactory(CtlContext &context, QStringList)
{
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    if (!co_await session->restoreFactorySettings(session->connectedMouse()))
        co_return context.fail(QStringLiteral("the model's factory values cannot be loaded"));
    co_return Success;
}

QCoro::Task<int> resetButton(CtlContext &context, QStringList arguments)
{
    bool ok = false;
    // value(0) gives an empty string when there is no argument, where at(0) would be out of range.
    // toInt then clears ok, and the test below catches it together with surplus arguments.
    const int index = arguments.value(0).toInt(&ok);
    // The upper limit is a constant of the protocol and not read from the device, so the number
    // can be checked before connecting. If assignableButtons were 6, then 0 to 5 would pass.
    if (arguments.size() != 1 || !ok || index < 0 || index >= protocol::assignableButtons)
        co_return context.usageError(QStringLiteral("reset-button takes a button number from 0 to %1")
                                         .arg(protocol::assignableButtons - 1));
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    if (!co_await session->resetSingleKey(session->connectedMouse(), index))
        co_return context.fail(QStringLiteral("button %1 cannot be reset").arg(index));
    co_return Success;
}

QCoro::Task<int> listMacros(CtlContext &context, QStringList)
{
    SessionPtr session = co_await connectSession(context);
    if (!session)
        co_return Failed;
    // The list belongs to the session, which has to outlive this reference.
    const MacroList &macros = session->macro()->macroList();
    if (context.options().json) {
        context.printJson(macroListToJson(macros));
        co_return Success;
    }
    // The text shows how many actions a macro has; the JSON above is built from the whole macro
    // list.
    for (qsizetype i = 0; i < macros.size(); ++i) {
        context.print(QStringLiteral("%1  %2  type %3, %4 actions")
                          .arg(i)
                          .arg(macros.at(i).name)
                          .arg(macros.at(i).type)
                          .arg(macros.at(i).actions.size()));
    }
    co_return Success;
}

} // namespace

// The names and argument texts here are repeated by hand in the handlers' usage errors, for
// example "profile-export takes a profile number and a file or folder", so a rename has to be made
// in both places.
void registerSessionCommands(CommandRegistry &registry)
{
    registry.add({QStringLiteral("status"), {},
                  QStringLiteral("Connect as the settings page does and show what it shows"), showStatus});
    registry.add({QStringLiteral("profiles"), {}, QStringLiteral("List the stored profiles; * marks the active one"),
                  listProfiles});
    registry.add({QStringLiteral("profile-export"), QStringLiteral("N FILE|FOLDER"),
                  QStringLiteral("Write profile N as an export file"), exportProfile});
    registry.add({QStringLiteral("profile-import"), QStringLiteral("FILE"),
                  QStringLiteral("Add the profile of an export file"), importProfile});
    registry.add({QStringLiteral("profile-activate"), QStringLiteral("N"),
                  QStringLiteral("Make profile N active and send it to the mouse"), activateProfile});
    // This entry and the next lead to changeLink() through small wrappers, because a handler
    // receives just the context and the arguments and could not be told whether to link or unlink.
    registry.add({QStringLiteral("profile-link"), QStringLiteral("N APP"),
                  QStringLiteral("Switch to profile N while APP (an executable) is in front"), linkApplication});
    registry.add({QStringLiteral("profile-unlink"), QStringLiteral("N APP"),
                  QStringLiteral("Remove profile N's link to APP"), unlinkApplication});
    registry.add({QStringLiteral("profile-links"), {},
                  QStringLiteral("List the applications each profile is linked to"), listLinks});
    registry.add({QStringLiteral("restore-factory"), {},
                  QStringLiteral("Restore factory settings and buttons"), restoreFactory});
    registry.add({QStringLiteral("reset-button"), QStringLiteral("N"),
                  QStringLiteral("Give button N its factory action"), resetButton});
    registry.add({QStringLiteral("macros"), {}, QStringLiteral("List the stored macros"), listMacros});
}

} // namespace pelmar::ctl
