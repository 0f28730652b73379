#pragma once

#include "device/link/MouseConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelmar::ctl {

// One FIELD=VALUE of `pelmarctl set`.
struct SettingsAssignment
{
    QString name;
    MouseConfig::Field field = nullptr;
    int value = 0;
};

// Parses FIELD=VALUE arguments. Only fields the mouse stores are accepted,
// each within the values it can hold, and each at most once. std::nullopt with *error at the first
// bad argument.
std::optional<QList<SettingsAssignment>> parseSettingsAssignments(const QStringList &arguments, QString *error);

// Applies the assignments to `config`; returns an error when the result is
// inconsistent (the active DPI level not among the levels in use).
QString applySettingsAssignments(MouseConfig &config, const QList<SettingsAssignment> &assignments);

} // namespace pelmar::ctl
