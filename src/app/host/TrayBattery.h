#pragma once

#include <QObject>

namespace pelmar {

class BatteryWatch;
class LanguageService;
class Tray;

// Shows what the battery watch knows on the tray: the tooltip lists each
// mouse's battery level (in the interface language, following its changes),
// and a low battery raises a tray notification.
class TrayBattery : public QObject
{
    Q_OBJECT

public:
    // All three must outlive this object.
    TrayBattery(Tray &tray, BatteryWatch &watch, LanguageService &i18n, QObject *parent = nullptr);

private:
    void updateToolTip();
    void notifyLowBattery(const QString &name, int level);

    Tray &m_tray;
    BatteryWatch &m_watch;
    LanguageService &m_i18n;
};

} // namespace pelmar
