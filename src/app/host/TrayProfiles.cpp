/*
 * Puts the stored profiles of each mouse on the tray in two ways: as tooltip lines, which this
 * class writes itself, and as menu entries, which it only adds when addTo() is called. A change in
 * the mice, profiles or texts refreshes the tooltip and emits menuOutdated(). The entries are a
 * snapshot, so the menu has to be rebuilt after that signal to be right again.
 */
#include "host/TrayProfiles.h"

#include "focus/ProfileFollower.h"
#include "host/Tray.h"
#include "i18n/LanguageService.h"
#include "session/MouseSessions.h"
#include "session/ProfileActivation.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace pelmar {

TrayProfiles::TrayProfiles(Tray &tray, MouseSessions &mice, ProfileFollower *follower, LanguageService &i18n,
                           QObject *parent)
    : QObject(parent)
    , m_tray(tray)
    , m_mice(mice)
    , m_follower(follower)
    , m_i18n(i18n)
{
    connect(&mice, &MouseSessions::miceChanged, this, &TrayProfiles::update);
    connect(&mice, &MouseSessions::profilesChanged, this, &TrayProfiles::update);
    connect(&i18n, &LanguageService::textsChanged, this, &TrayProfiles::update);
    // Pausing does not alter the tooltip, so this goes straight to menuOutdated() and skips
    // update().
    if (follower)
        connect(follower, &ProfileFollower::pausedChanged, this, &TrayProfiles::menuOutdated);
    // Sets only the tooltip: nothing can be connected to menuOutdated() while the constructor
    // runs.
    m_tray.setToolTipSection(QStringLiteral("profiles"), toolTipLines());
}

void TrayProfiles::update()
{
    m_tray.setToolTipSection(QStringLiteral("profiles"), toolTipLines());
    emit menuOutdated();
}

QString TrayProfiles::toolTipLines() const
{
    QStringList lines;
    for (const MouseSessions::Mouse &mouse : m_mice.mice()) {
        const QList<Profile> profiles = m_mice.storedProfiles(mouse.deviceName);
        const int active = profile_activation::activeIndex(profiles);
        // A negative index means no profile is active, and the mouse then gets no line. With no
        // lines at all the text is empty, which hides the section.
        if (active < 0)
            continue;
        lines.append(m_i18n.plain(QStringLiteral("trayActiveProfile"),
                                  {{QStringLiteral("name"), mouse.deviceName},
                                   {QStringLiteral("profile"), m_i18n.plain(profiles.at(active).name())}}));
    }
    return lines.join(QLatin1Char('\n'));
}

// The language argument is not used, as the texts come from m_i18n, so that service must already
// speak the new language when the menu is built. Submenus, groups and items belong to the menu and
// go with it.
void TrayProfiles::addTo(QMenu &menu, const QString &)
{
    const QList<MouseSessions::Mouse> mice = m_mice.mice();
    for (const MouseSessions::Mouse &mouse : mice) {
        QMenu *submenu = menu.addMenu(m_i18n.plain(QStringLiteral("trayProfiles"), {{QStringLiteral("name"), mouse.deviceName}}));
        submenu->setObjectName(QStringLiteral("profiles:") + mouse.address);
        auto *group = new QActionGroup(submenu);
        group->setExclusive(true);
        // Profiles are looked up by device name but activated by address, so two mice with the
        // same name list the same profiles and still switch separately.
        const QList<Profile> profiles = m_mice.storedProfiles(mouse.deviceName);
        const int active = profile_activation::activeIndex(profiles);
        for (qsizetype i = 0; i < profiles.size(); ++i) {
            QAction *item = submenu->addAction(m_i18n.plain(profiles.at(i).name()));
            item->setCheckable(true);
            item->setChecked(i == active);
            item->setActionGroup(group);
            const int index = int(i);
            const QString address = mouse.address;
            // The index and the active profile are copied as they were when the menu was built.
            // With profile 1 active, choosing item 1 still triggers but sends nothing, while item
            // 2 calls activate(address, 2). A negative active index matches no item, so every
            // choice is sent.
            connect(item, &QAction::triggered, this, [this, address, index, active] {
                // As on the panel: the active profile is not sent again.
                if (index != active)
                    m_mice.activate(address, index);
            });
        }
    }
    if (m_follower) {
        QAction *pause = menu.addAction(m_i18n.plain(QStringLiteral("trayPauseSwitching")));
        pause->setObjectName(QStringLiteral("pauseSwitching"));
        pause->setCheckable(true);
        pause->setChecked(m_follower->isPaused());
        ProfileFollower *follower = m_follower;
        // Connected after setChecked(), so showing the present state does not call setPaused().
        // The follower is the context object, which ends the connection if it is destroyed first.
        connect(pause, &QAction::toggled, follower, [follower](bool paused) { follower->setPaused(paused); });
    }
}

} // namespace pelmar
