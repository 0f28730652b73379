#pragma once

#include "device/hid/HidAccessCheck.h"

#include <QString>
#include <QStringList>

namespace pelmar {

// The udev rule that gives the user at the seat access to the mouse's
// configuration interface (compiled in from packaging/udev), the helper
// program it runs to find that interface, where both are looked for, and the
// shell commands that put them in place. The program never runs these: it
// only shows them and hands them to the clipboard.
namespace udevrule {

inline constexpr auto fileName = "70-pelmar.rules";
inline constexpr auto helperName = "pelmar-hid-classify";

// The rule file as the package installs it.
QString text();
// Where an administrator's own rule goes; it overrides a packaged one.
QString localPath();
// Where packages put it.
QStringList packagedPaths();
// Where udev runs the helper from: its own program folder, the first one the
// place an installed helper goes.
QStringList helperPaths();
// The helper built with this program (src/udev beside src/app and src/ctl in
// a build tree), or empty when there is none, as for an installed program.
QString builtHelper();

// Writes the rule to localPath(), and the helper built with this program where
// `install` found none installed (by default: nothing is), then reloads and
// applies udev's rules.
QString installCommands(const UdevRuleInstall &install = {});
// Applies installed rules to the nodes already present.
QString applyCommands();
// Gives the current user access to `nodes` until they are unplugged; for a
// session that uaccess does not serve (no local seat).
QString grantCommands(const QStringList &nodes);

// What to run for the denied nodes of `report`: the install commands when
// the rule or its helper is missing or the rule masked, the grant when the
// session has no local seat, otherwise the commands that apply the installed
// rule.
QString fixFor(const HidAccessReport &report);

} // namespace udevrule
} // namespace pelmar
