#pragma once

#include <QString>
#include <QStringList>

namespace pelmar {

struct HidAccessReport;

// The udev rule that gives the user at the seat access to the mouse's hidraw
// nodes (compiled in from packaging/udev), where it is looked for, and the
// shell commands that put it in place. The program never runs these: it only
// shows them and hands them to the clipboard.
namespace udevrule {

inline constexpr auto fileName = "70-pelmar.rules";

// The rule file as the package installs it.
QString text();
// Where an administrator's own rule goes; it overrides a packaged one.
QString localPath();
// Where packages put it.
QStringList packagedPaths();

// Writes the rule to localPath(), then reloads and applies udev's rules.
QString installCommands();
// Applies installed rules to the nodes already present.
QString applyCommands();
// Gives the current user access to `nodes` until they are unplugged; for a
// session that uaccess does not serve (no local seat).
QString grantCommands(const QStringList &nodes);

// What to run for the denied nodes of `report`: the install commands when
// the rule is missing or masked, the grant when the session has no local
// seat, otherwise the commands that apply the installed rule.
QString fixFor(const HidAccessReport &report);

} // namespace udevrule
} // namespace pelmar
