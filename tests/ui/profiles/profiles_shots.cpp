// The sidebar's profiles panel with a few profiles, its create dialog and a
// row menu, in both languages.

#include "screen_shots.h"

#include "device/sim/SimulatedMousePreset.h"
#include "session/DeviceSession.h"
#include "settings/SettingsPageModel.h"

namespace {

using pelmar::test::runFor;
using pelmar::test::saveWindow;
using pelmar::test::ScreenHarness;

// A missing item counts as not visible, so this can be polled before the page has built its rows.
bool visible(const ScreenHarness &ui, const QString &objectName)
{
    QQuickItem *item = ui.find(objectName);
    return item && item->isVisible();
}

// Goes through the current page's "model" property. The result is null when there is no page, or
// when the property is unset or holds another type, since value() then yields a null pointer.
pelmar::DeviceSession *sessionOf(const ScreenHarness &ui)
{
    QQuickItem *page = ui.currentPage();
    auto *model = page ? page->property("model").value<pelmar::SettingsPageModel *>() : nullptr;
    return model ? model->session() : nullptr;
}

// Types `text` into the focused item, one key at a time.
void typeText(QWindow *window, const QString &text)
{
    // toLatin1() turns characters outside Latin-1 into 0, so `text` has to stay within that range.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Once `ok` turns false, the short-circuit skips the remaining waits and saves, while the clicks
// and key presses still run.
bool profilesShots(const QString &folder)
{
    ScreenHarness ui;
    pelmar::sim::MouseFirmware *mouse = ui.addMouse(pelmar::sim::SimulatedMousePreset::dongle());
    mouse->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens())
        return false;
    ui.router->navigate(pelmar::Router::detailAddress(QStringLiteral("USB DONGLE")));
    // The wait ends as soon as the row shows; 10000 ms is just the upper limit.
    bool ok = QTest::qWaitFor([&] { return visible(ui, QStringLiteral("profileRow_0")); }, 10000);
    ok = ok && QTest::qWaitFor([&] { return sessionOf(ui)->mouseConfigInfo().has_value(); }, 10000);
    pelmar::ProfileStore &store = *sessionOf(ui)->profile();
    store.createProfile(QStringLiteral("Work"), 0);
    store.createProfile(QStringLiteral("A rather long profile"), 0);
    sessionOf(ui)->setProfileIndex(1);
    store.activeProfile(1);
    runFor(1000);
    ok = ok && saveWindow(ui, folder, QStringLiteral("profiles.png"));

    ui.click(ui.find(QStringLiteral("createProfileButton")));
    runFor(500);
    typeText(ui.window, QStringLiteral("a:b"));
    runFor(300);
    ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_create.png"));
    QTest::keyClick(ui.window, Qt::Key_Escape);
    runFor(400);

    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    runFor(500);
    QQuickItem *more = nullptr;
    // The last match wins. With no match `more` stays null and the pointer isn't moved.
    for (QQuickItem *item : ScreenHarness::findAllUnder(ui.find(QStringLiteral("profileRow_2")), QStringLiteral("profileMore")))
        more = item;
    if (more) {
        // The centre is computed in the item's own coordinates, (12, 12) for a 24 by 24 item, then
        // mapped to the scene for the mouse event.
        const QPointF centre = more->mapToScene(QPointF(more->width() / 2, more->height() / 2));
        QTest::mouseMove(ui.window, centre.toPoint());
    }
    runFor(500);
    ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_menu_en.png"));
    // Moves the pointer off the row, to 10 pixels inside the bottom right corner, so that hovering
    // doesn't affect the next shot.
    QTest::mouseMove(ui.window, QPoint(ui.window->width() - 10, ui.window->height() - 10));
    runFor(500);

    ui.click(ui.find(QStringLiteral("createProfileButton")));
    runFor(500);
    ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_create_en.png"));
    return ok;
}

// Constructed during static initialisation, so the name and function are handed over before main()
// starts.
const pelmar::test::ShotSet profilesSet(QStringLiteral("profiles"), profilesShots);

} // namespace
