/*
 * Builds the tray's battery texts from the state the watch hands over. The tooltip puts the
 * program's name above the block from batteryLines(), and each sentence is looked up by key in the
 * language service, with name and level passed as values.
 */
#include "session/BatteryToolTip.h"

#include "common/AppInfo.h"
#include "i18n/LanguageService.h"

#include <QStringList>
#include <QVariantMap>

namespace pelmar {

QString batteryToolTip(const QList<BatteryWatch::Mouse> &mice, const LanguageService &i18n)
{
    QStringList lines{QLatin1String(AppInfo::productName)};
    // With no mice the block is empty, and appending it would end the tooltip in a bare line
    // break.
    if (const QString battery = batteryLines(mice, i18n); !battery.isEmpty())
        lines.append(battery);
    return lines.join(QLatin1Char('\n'));
}

QString batteryLines(const QList<BatteryWatch::Mouse> &mice, const LanguageService &i18n)
{
    QStringList lines;
    for (const BatteryWatch::Mouse &mouse : mice) {
        // The level is dereferenced below, so a mouse that has told none yet must be finished
        // here.
        if (!mouse.level) {
            lines.append(i18n.plain(QStringLiteral("trayBatteryUnknown"), {{QStringLiteral("name"), mouse.name}}));
            continue;
        }
        const QVariantMap values{{QStringLiteral("name"), mouse.name}, {QStringLiteral("level"), *mouse.level}};
        lines.append(i18n.plain(mouse.charging ? QStringLiteral("trayBatteryCharging") : QStringLiteral("trayBattery"),
                                values));
    }
    return lines.join(QLatin1Char('\n'));
}

QString lowBatteryTitle(const LanguageService &i18n)
{
    return i18n.plain(QStringLiteral("trayLowBatteryTitle"));
}

QString lowBatteryMessage(const QString &name, int level, const LanguageService &i18n)
{
    return i18n.plain(QStringLiteral("trayLowBatteryMessage"),
                      {{QStringLiteral("name"), name}, {QStringLiteral("level"), level}});
}

} // namespace pelmar
