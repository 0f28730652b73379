#pragma once

#include <QObject>
#include <QString>

class QMenu;

namespace pelmar {

class LanguageService;
class MouseSessions;
class ProfileFollower;
class Tray;

// The profiles on the tray: a submenu for each plugged-in mouse listing its
// profiles with the active one checked (choosing one activates it as the
// profiles panel does), the item that pauses automatic switching, and a
// tooltip line naming each mouse's active profile.
class TrayProfiles : public QObject
{
    Q_OBJECT

public:
    // All must outlive this object; `follower` may be null (no switching).
    TrayProfiles(Tray &tray, MouseSessions &mice, ProfileFollower *follower, LanguageService &i18n,
                 QObject *parent = nullptr);

    // Adds the submenus and the pause item to a tray menu being built.
    void addTo(QMenu &menu, const QString &lang);

    // The tooltip lines: "<mouse> profile: <name>" per mouse.
    QString toolTipLines() const;

signals:
    // The menu shows something that changed; the tray rebuilds it.
    void menuOutdated();

private:
    void update();

    Tray &m_tray;
    MouseSessions &m_mice;
    ProfileFollower *m_follower;
    LanguageService &m_i18n;
};

} // namespace pelmar
