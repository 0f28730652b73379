// The tray's profiles: a submenu per plugged-in mouse, choosing a profile
// there as the panel does, the pause item and the tooltip line.
#include "host/Tray.h"
#include "host/TrayProfiles.h"

#include "FollowerRig.h"
#include "device/sim/SimulatedMousePreset.h"
#include "profiles/ProfilePanelModel.h"
#include "session/DeviceSession.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace pelmar;
using namespace pelmar::test;

namespace {

// The tray with the rig's mice, rebuilt whenever the profiles part asks, as
// the host does.
struct TrayRig : FollowerRig
{
    // Before the tray, which builds its menu at once.
    std::unique_ptr<TrayProfiles> profiles;
    // The tray calls this whenever it builds its menu, the first time from its own constructor.
    // The profiles part is still null then, so that first menu has no profile items.
    Tray tray{Tray::defaultImagePath, [this](QMenu &menu, const QString &lang) {
                  if (profiles)
                      profiles->addTo(menu, lang);
              }};

    // Has to be called after the rig is built, as the profiles part needs the finished tray. The
    // menu made by the tray's constructor lacks the profile items, so it is rebuilt by hand at the
    // end.
    void setUp()
    {
        profiles = std::make_unique<TrayProfiles>(tray, mice, &follower, i18n);
        QObject::connect(profiles.get(), &TrayProfiles::menuOutdated, &tray,
                         [this] { tray.updateTrayLanguage(i18n.lang()); });
        tray.updateTrayLanguage(i18n.lang());
    }

    // Looks in the current menu on every call, and gives null for an index without a submenu. A
    // rebuild replaces the menu, so don't keep the pointer across one.
    QMenu *submenu(int mouse) const
    {
        const QList<QMenu *> menus = tray.menu()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        return menus.value(mouse);
    }
    // Each item's text, with "*" before the checked one.
    QStringList items(int mouse) const
    {
        // Stays empty when the mouse has no submenu. With the first profile active it reads
        // "*Onboard configuration", "Game", "Paint".
        QStringList texts;
        if (QMenu *menu = submenu(mouse)) {
            for (QAction *action : menu->actions())
                texts.append((action->isChecked() ? QStringLiteral("*") : QString()) + action->text());
        }
        return texts;
    }
};

} // namespace

class TestTrayProfiles : public QObject
{
    Q_OBJECT

private slots:
    void submenuPerMouseWithTheActiveChecked();
    void choosingAProfileActivatesItAndThePanelFollows();
    void choosingTheActiveProfileSendsNothing();
    void pauseItemPausesSwitching();
};

void TestTrayProfiles::submenuPerMouseWithTheActiveChecked()
{
    TrayRig rig;
    rig.i18n.changeLanguage(LanguageService::english);
    rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.setUp();

    QCOMPARE(rig.submenu(0)->title(), QStringLiteral("Profiles (USB DONGLE)"));
    QCOMPARE(rig.items(0), (QStringList{QStringLiteral("*Onboard configuration"), QStringLiteral("Game"),
                                         QStringLiteral("Paint")}));
    QCOMPARE(rig.tray.icon()->toolTip(), QStringLiteral("Pelmar\nUSB DONGLE profile: Onboard configuration"));
    QVERIFY(rig.tray.quitAction());

    // A second mouse gets its own submenu.
    rig.addMouse(sim::SimulatedMousePreset::cable(), false);
    // The next checks do not wait, so refresh() has to lead to the rebuilt menu before it returns.
    rig.mice.refresh();
    QVERIFY(rig.submenu(1));
    QCOMPARE(rig.items(1), QStringList{QStringLiteral("*Onboard configuration")});

    rig.i18n.changeLanguage(LanguageService::chinese);
    // The submenu is fetched again because the language change has rebuilt the menu.
    QCOMPARE(rig.submenu(0)->title(), QStringLiteral("配置（USB DONGLE）"));
    QVERIFY(rig.tray.icon()->toolTip().contains(QStringLiteral("USB DONGLE 配置：板载配置")));
}

void TestTrayProfiles::choosingAProfileActivatesItAndThePanelFollows()
{
    TrayRig rig;
    rig.i18n.changeLanguage(LanguageService::english);
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    // Stands for the settings page's own session on the same mouse, beside what the tray uses.
    DeviceSession page(rig.registry, rig.link, rig.storage, rig.i18n);
    // Runs the event loop until the connection coroutine has finished; the page session has to be
    // connected before it is handed to the mice.
    QVERIFY(QCoro::waitFor(page.connectMouse({DeviceSession::configInterfaceFilter})));
    rig.mice.addPageSession(&page);
    ProfilePanelModel panel;
    panel.setLanguage(&rig.i18n);
    panel.setSession(&page);
    rig.mice.start();
    rig.setUp();
    // Forgets what connecting and setting up wrote, so that the checks below see the writes of the
    // choice alone.
    rig.writes.clear();

    // Item 0 is the onboard configuration, so item 1 is "Game". The trigger makes the menu be
    // rebuilt, and items() reads the new one.
    rig.submenu(0)->actions().at(1)->trigger();
    QTRY_COMPARE(rig.items(0), (QStringList{QStringLiteral("Onboard configuration"), QStringLiteral("*Game"),
                                             QStringLiteral("Paint")}));
    // Exactly one activation, although the page and the tray both know the mouse.
    QTRY_COMPARE(rig.activations(mouse), 1);
    QCOMPARE(rig.dpi1(mouse), FollowerRig::gameDpi);
    // The settings page shows it as if chosen there.
    QTRY_VERIFY(panel.rows().at(1).toMap().value(QStringLiteral("active")).toBool());
    QCOMPARE(page.profileIndex(), 1);
    QCOMPARE(rig.tray.icon()->toolTip(), QStringLiteral("Pelmar\nUSB DONGLE profile: Game"));
}

void TestTrayProfiles::choosingTheActiveProfileSendsNothing()
{
    TrayRig rig;
    sim::MouseFirmware *mouse = rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.setUp();
    // What setting up stored is announced one turn later; only what the
    // choice writes counts.
    QCoreApplication::processEvents();
    QSignalSpy outdated(rig.profiles.get(), &TrayProfiles::menuOutdated);
    // Item 0 is the profile already active, so choosing it must neither write to the mouse nor
    // rebuild the menu.
    rig.submenu(0)->actions().at(0)->trigger();
    // Gives an announcement that comes a turn late the chance to arrive. Without this the zero
    // below would prove little.
    QCoreApplication::processEvents();
    QCOMPARE(rig.activations(mouse), 0);
    QCOMPARE(outdated.size(), 0);
}

void TestTrayProfiles::pauseItemPausesSwitching()
{
    TrayRig rig;
    rig.addMouse(sim::SimulatedMousePreset::dongle());
    rig.mice.start();
    rig.setUp();
    // Found by its object name, which does not change with the language as its text may.
    QAction *pause = rig.tray.menu()->findChild<QAction *>(QStringLiteral("pauseSwitching"));
    QVERIFY(pause);
    QVERIFY(pause->isCheckable() && !pause->isChecked());
    pause->trigger();
    QVERIFY(rig.follower.isPaused());
    // The rebuilt menu shows it checked.
    pause = rig.tray.menu()->findChild<QAction *>(QStringLiteral("pauseSwitching"));
    // Fetched again because pausing has replaced the menu, and the old pointer belongs to the
    // former one.
    QVERIFY(pause && pause->isChecked());
    // Triggers the new item, which shows that a rebuilt menu is wired to the follower too and that
    // a second choice resumes switching.
    pause->trigger();
    QVERIFY(!rig.follower.isPaused());
}

QTEST_MAIN(TestTrayProfiles)
#include "tst_trayprofiles.moc"
