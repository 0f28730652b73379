// The tray menu with a mouse's "profiles" submenu open, in both languages,
// drawn by the X server (the menus are top-level windows of their own) over
// a plain backdrop.

#include "screen_shots.h"

#include "FollowerRig.h"
#include "device/sim/SimulatedMousePreset.h"
#include "host/Tray.h"
#include "host/TrayProfiles.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

using pelmar::test::runFor;

constexpr QSize shotSize(560, 280);

// What the X server shows in the top left corner: the backdrop and the menus.
bool saveScreen(const QString &folder, const QString &name)
{
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, shotSize.width(), shotSize.height());
    return pelmar::test::saveImage(screen.toImage(), folder, name);
}

bool trayShot(const QString &folder, const QString &lang)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    pelmar::test::FollowerRig rig;
    rig.i18n.changeLanguage(lang);
    rig.addMouse(pelmar::sim::SimulatedMousePreset::dongle());
    rig.addMouse(pelmar::sim::SimulatedMousePreset::cable(), false);
    rig.mice.start();
    // "Game" chosen, so that the check is not simply on the first row.
    const QString dongle = rig.mice.mice().value(0).address;
    rig.mice.activate(dongle, 1);
    if (!QTest::qWaitFor([&] { return rig.activeProfile(rig.mice.mice().value(0).deviceName) == 1; }, 10000))
        return false;

    std::unique_ptr<pelmar::TrayProfiles> profiles;
    pelmar::Tray tray(pelmar::Tray::defaultImagePath, [&profiles](QMenu &menu, const QString &menuLang) {
        if (profiles)
            profiles->addTo(menu, menuLang);
    });
    profiles = std::make_unique<pelmar::TrayProfiles>(tray, rig.mice, &rig.follower, rig.i18n);
    tray.updateTrayLanguage(lang);

    QWidget backdrop;
    backdrop.setWindowFlag(Qt::FramelessWindowHint);
    backdrop.setStyleSheet(QStringLiteral("background: #2d3748;"));
    backdrop.setGeometry(QRect(QPoint(0, 0), shotSize));
    backdrop.show();
    runFor(300);

    QMenu *menu = tray.menu();
    menu->popup(QPoint(24, 24));
    runFor(300);
    // Into the first mouse's submenu from the keyboard, as a user would.
    const QList<QMenu *> submenus = menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    if (submenus.isEmpty())
        return false;
    menu->setActiveAction(submenus.constFirst()->menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    runFor(300);
    // Onto the checked row.
    QTest::keyClick(submenus.constFirst(), Qt::Key_Down);
    runFor(300);
    const bool ok = submenus.constFirst()->isVisible()
                    && saveScreen(folder, QStringLiteral("tray-profiles-%1.png").arg(lang));
    menu->hide();
    return ok;
}

bool trayProfilesShots(const QString &folder)
{
    return trayShot(folder, QStringLiteral("zh_CN")) && trayShot(folder, QStringLiteral("en_US"));
}

const pelmar::test::ShotSet trayProfilesSet(QStringLiteral("trayprofiles"), trayProfilesShots);

} // namespace
