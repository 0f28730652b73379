// Commands that talk to the mouse directly, one protocol operation each.
#include "CommandGroups.h"
#include "CommandRegistry.h"
#include "CtlContext.h"
#include "ExitCode.h"
#include "SettingsAssignment.h"
#include "StatusLines.h"

#include "common/JsonParse.h"
#include "common/UserFile.h"
#include "device/hid/HidDeviceType.h"
#include "device/link/ConnectedMouse.h"
#include "keys/ActionName.h"


namespace pelmar::ctl {
namespace {

// Four hexadecimal digits, padded with zeros: 255 gives "00ff".
QString hex4(int value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

QCoro::Task<int> listDevices(CtlContext &context, QStringList)
{
    // Nothing is printed here on failure, as matchingDevices() has already given the reason. An
    // empty list is no failure: the command then succeeds.
    const auto devices = context.matchingDevices();
    if (!devices)
        co_return Failed;
    // Made an array explicitly, so that no devices print as [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const HidDeviceInfo &device : *devices) {
        const QString type = getDeviceType(*device._device);
        const QString name = device.productName.value_or(QString());
        if (context.options().json) {
            // A device without a product name has null here, which keeps it apart from one with an
            // empty name; the text output shows both as empty.
            list.push_back({{"address", device.address.toStdString()},
                            {"vendorId", device.vendorId},
                            {"productId", device.productId},
                            {"productName", device.productName ? nlohmann::ordered_json(name.toStdString())
                                                               : nlohmann::ordered_json(nullptr)},
                            {"type", type.toStdString()}});
        } else {
            // All five texts go in with one arg() call, so a "%1" inside a product name is not
            // taken for a placeholder.
            context.print(QStringLiteral("%1  %2:%3  %4  %5")
                              .arg(device.address, hex4(device.vendorId), hex4(device.productId), name, type));
        }
    }
    if (context.options().json)
        context.printJson(list);
    co_return Success;
}

QCoro::Task<int> showInfo(CtlContext &context, QStringList)
{
    ConnectedMouse *mouse = context.connectMouse();
    if (!mouse)
        co_return Failed;
    const QString mode = mouse->getConnectMode();
    const QString version = co_await mouse->getVersionInfo();
    const auto battery = co_await mouse->getBatteryInfo();
    // Asked only after both requests, since the version is a plain string and cannot say that it
    // is missing. A missing battery alone is no failure: a mouse that answered is still shown,
    // with its battery unknown.
    if (!context.deviceAnswered())
        co_return context.fail(QStringLiteral("the mouse does not answer"));

    if (context.options().json) {
        nlohmann::ordered_json info {{"connectMode", mode.toStdString()}, {"version", version.toStdString()}};
        // Both battery fields are present even when the battery is unknown, then as null, so a
        // reader of the JSON finds the same keys each time.
        info["battery_value"] = battery ? nlohmann::ordered_json(battery->battery_value) : nullptr;
        info["charge_flag"] = battery ? nlohmann::ordered_json(battery->charge_flag) : nullptr;
        context.printJson(info);
        co_return Success;
    }
    const Translate t = context.translate();
    context.print(connectionLine(mode, t));
    context.print(QStringLiteral("Firmware: %1").arg(version));
    if (battery) {
        context.print(batteryLine(battery->battery_value, battery->charge_flag, t));
    } else {
        context.print(QStringLiteral("Battery: unknown"));
    }
    co_return Success;
}

// Prints the failure itself, so callers only have to return Failed.
QCoro::Task<std::optional<MouseConfig>> readSettings(CtlContext &context, ConnectedMouse &mouse)
{
    auto config = co_await mouse.getMouseConfigInfo();
    if (!config)
        context.fail(QStringLiteral("the mouse does not answer"));
    co_return config;
}

QCoro::Task<int> showSettings(CtlContext &context, QStringList)
{
    ConnectedMouse *mouse = context.connectMouse();
    if (!mouse)
        co_return Failed;
    const auto config = co_await readSettings(context, *mouse);
    if (!config)
        co_return Failed;
    // Printed as JSON with or without --json.
    context.printJson(config->toJson());
    co_return Success;
}

QCoro::Task<int> setSettings(CtlContext &context, QStringList arguments)
{
    QString error;
    // Parsed before the mouse is opened, so a mistyped argument is reported even with no mouse
    // connected.
    const auto assignments = parseSettingsAssignments(arguments, &error);
    if (!assignments)
        co_return context.usageError(error);
    ConnectedMouse *mouse = context.connectMouse();
    if (!mouse)
        co_return Failed;

    // The block is only ever written whole: read it, change it, write it,
    // with no other program on the mouse in between.
    const DeviceLock::Hold hold = co_await mouse->api().lock().hold();
    // The hold lasts until the coroutine ends, so the read-back after the write is covered too.
    // Were it released after this read, another program's change could be overwritten with the
    // older block.
    auto config = co_await readSettings(context, *mouse);
    if (!config)
        co_return Failed;
    // An empty text means success. On an error the changed copy is dropped before anything is
    // written, so the mouse keeps its settings.
    error = applySettingsAssignments(*config, *assignments);
    if (!error.isEmpty())
        co_return context.usageError(error);
    co_await mouse->setMouseConfigData(*config);

    // The write gives no result that is used here; reading the block again is what shows whether
    // it arrived.
    const auto stored = co_await mouse->getMouseConfigInfo();
    if (!stored)
        co_return context.fail(QStringLiteral("the mouse does not answer after the write"));
    for (const SettingsAssignment &assignment : *assignments) {
        // Only the fields named on the command line are compared, each through its member pointer.
        // If 5 was asked for and the mouse holds 4, the command fails and names that field.
        if ((*stored).*(assignment.field) != assignment.value) {
            co_return context.fail(QStringLiteral("the mouse did not keep %1=%2")
                                       .arg(assignment.name).arg(assignment.value));
        }
    }
    // Shows the block as read back from the mouse, not the copy that was sent.
    context.printJson(stored->toJson());
    co_return Success;
}

QCoro::Task<int> showButtons(CtlContext &context, QStringList)
{
    ConnectedMouse *mouse = context.connectMouse();
    if (!mouse)
        co_return Failed;
    auto buttons = co_await mouse->getMouseKeys();
    if (!buttons) {
        // Any report received so far tells the two cases apart: a mouse that talks but gave no
        // table, and one that is silent.
        co_return context.fail(context.deviceAnswered() ? QStringLiteral("the mouse did not send its button table")
                                                        : QStringLiteral("the mouse does not answer"));
    }
    const Translate t = context.translate();
    // The names are filled in before the output splits, so JSON and text show the same ones in the
    // chosen language.
    for (ButtonAction &button : *buttons)
        button.keyName = getActionName(button.type, button.code1, button.code2, button.code3, t);
    if (context.options().json) {
        context.printJson(buttonTableToJson(*buttons));
        co_return Success;
    }
    for (const ButtonAction &button : *buttons) {
        // The numbers are right-aligned to three places, so 5 takes as much room as 255. The name
        // is put in last, because a "%" sequence in it would otherwise be replaced by a later
        // arg().
        context.print(QStringLiteral("%1  %2 %3 %4 %5  %6")
                          .arg(button.index)
                          .arg(button.type, 3).arg(button.code1, 3).arg(button.code2, 3).arg(button.code3, 3)
                          .arg(button.keyName));
    }
    co_return Success;
}

QCoro::Task<int> resetButtons(CtlContext &context, QStringList)
{
    ConnectedMouse *mouse = context.connectMouse();
    if (!mouse)
        co_return Failed;
    // The counter runs for the life of the context, so only its growth belongs to this reset: 2
    // before and 3 after means one frame of it got no reply.
    const qint64 unansweredBefore = context.framesUnanswered();
    co_await mouse->resetAllMouseKeys();
    // Tested before the counter, so that a mouse that never answered gets the plainer message
    // without the advice to try again.
    if (!context.deviceAnswered())
        co_return context.fail(QStringLiteral("the mouse does not answer"));
    if (context.framesUnanswered() > unansweredBefore)
        co_return context.fail(QStringLiteral("the mouse did not answer the button table write; try again"));
    context.print(QStringLiteral("Buttons reset to the factory assignment."));
    co_return Success;
}

QCoro::Task<int> uploadMacros(CtlContext &context, QStringList arguments)
{
    // The argument, the file and its content are all checked before the mouse is opened, so a bad
    // file leaves the macros in the mouse untouched. These failures return the usage exit code,
    // those after connecting return Failed.
    if (arguments.size() != 1)
        co_return context.usageError(QStringLiteral("upload-macros takes one FILE"));
    const QString path = arguments.first();
    QString error;
    const std::optional<QByteArray> text = userfile::read(path, &error);
    if (!text)
        co_return context.usageError(QStringLiteral("cannot read %1: %2").arg(path, error));
    const auto parsed = json::parseBounded(*text);
    // Text that does not parse and JSON of another shape both end up empty here and share one
    // message.
    const auto macros = parsed ? macroListFromJson(*parsed) : std::nullopt;
    if (!macros)
        co_return context.usageError(QStringLiteral("%1 is not a JSON list of macros").arg(path));
    // A delay below zero is refused for the whole file; the message says where the first one is.
    if (const std::optional<QString> where = firstNegativeDelay(*macros))
        co_return context.usageError(QStringLiteral("%1: %2 has a negative delay").arg(path, *where));

    ConnectedMouse *mouse = context.connectMouse();
    if (!mouse)
        co_return Failed;
    // Taken after connecting and just before the upload, so that earlier unanswered frames are not
    // blamed on it.
    const qint64 unansweredBefore = context.framesUnanswered();
    const MacroUploadResult result = co_await mouse->setMacro(*macros);
    // The upload's own error comes first, as its message is more exact than what the frame counts
    // below can tell.
    if (!result.ok())
        co_return context.fail(result.message);
    if (!context.deviceAnswered())
        co_return context.fail(QStringLiteral("the mouse does not answer"));
    // A mouse unplugged or hung midway took only part of the upload.
    if (const qint64 unanswered = context.framesUnanswered() - unansweredBefore; unanswered > 0) {
        // Fails even though the upload reported success: with 4 frames unanswered before and 7
        // now, the message says 3.
        co_return context.fail(QStringLiteral("the mouse stopped answering during the upload (%1 frames unanswered); "
                                              "upload the macros again once it answers")
                                   .arg(unanswered));
    }
    // Counts the macros in the file; reached only when no frame of the upload went unanswered.
    context.print(QStringLiteral("Uploaded %1 macros.").arg(macros->size()));
    co_return Success;
}

} // namespace

void registerDeviceCommands(CommandRegistry &registry)
{
    // The order of these calls is the order in the help. Empty braces mean that the help shows the
    // name alone, with no argument synopsis.
    registry.add({QStringLiteral("list"), {}, QStringLiteral("List the mice: address, vendor:product, name, type"),
                  listDevices});
    registry.add({QStringLiteral("info"), {}, QStringLiteral("Connection, firmware version, battery"), showInfo});
    registry.add({QStringLiteral("settings"), {}, QStringLiteral("Show the settings block as JSON"), showSettings});
    // The synopsis is only help text; how many arguments there must be and what they look like is
    // checked in setSettings() through its parser.
    registry.add({QStringLiteral("set"), QStringLiteral("FIELD=VALUE..."),
                  QStringLiteral("Change settings fields and write the block"), setSettings});
    registry.add({QStringLiteral("buttons"), {}, QStringLiteral("Show the button table"), showButtons});
    registry.add({QStringLiteral("reset-buttons"), {}, QStringLiteral("Restore the factory button assignment"),
                  resetButtons});
    registry.add({QStringLiteral("upload-macros"), QStringLiteral("FILE"),
                  QStringLiteral("Compile a JSON list of macros into the mouse and commit it"), uploadMacros});
}

} // namespace pelmar::ctl
