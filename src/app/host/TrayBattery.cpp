/*
 * Connects the battery watch to the tray: a change in the levels or in the interface texts
 * rewrites the tooltip section, and a low battery shows a message.
 */
#include "host/TrayBattery.h"

#include "host/Tray.h"
#include "i18n/LanguageService.h"
#include "session/BatteryToolTip.h"
#include "session/BatteryWatch.h"

#include <QSystemTrayIcon>

namespace pelmar {

TrayBattery::TrayBattery(Tray &tray, BatteryWatch &watch, LanguageService &i18n, QObject *parent)
    : QObject(parent)
    , m_tray(tray)
    , m_watch(watch)
    , m_i18n(i18n)
{
    connect(&watch, &BatteryWatch::changed, this, &TrayBattery::updateToolTip);
    connect(&watch, &BatteryWatch::lowBattery, this, &TrayBattery::notifyLowBattery);
    connect(&i18n, &LanguageService::textsChanged, this, &TrayBattery::updateToolTip);
    // Fills the section at once, since the watch may know mice before its next change; this also
    // fixes the section's place in the tooltip.
    updateToolTip();
}

void TrayBattery::updateToolTip()
{
    m_tray.setToolTipSection(QStringLiteral("battery"), batteryLines(m_watch.mice(), m_i18n));
}

void TrayBattery::notifyLowBattery(const QString &name, int level)
{
    // The texts are looked up when the message is raised, so they use the language of that moment.
    m_tray.icon()->showMessage(lowBatteryTitle(m_i18n), lowBatteryMessage(name, level, m_i18n),
                               QSystemTrayIcon::Warning);
}

} // namespace pelmar
