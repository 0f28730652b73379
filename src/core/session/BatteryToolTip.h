#pragma once

#include "session/BatteryWatch.h"

#include <QList>
#include <QString>

namespace pelmar {

class LanguageService;

// The tray's tooltip: the program's name, then one line per watched mouse
// with its battery level, and whether it charges, in the interface language.
QString batteryToolTip(const QList<BatteryWatch::Mouse> &mice, const LanguageService &i18n);
// The same without the program's name: the tray's battery section.
QString batteryLines(const QList<BatteryWatch::Mouse> &mice, const LanguageService &i18n);

// The title and text of the low-battery notification.
QString lowBatteryTitle(const LanguageService &i18n);
QString lowBatteryMessage(const QString &name, int level, const LanguageService &i18n);

} // namespace pelmar
