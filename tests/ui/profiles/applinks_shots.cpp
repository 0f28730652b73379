// A profile row with its linked applications and the link dialog, in both
// languages, and the dialog where the desktop does not tell.

#include "screen_shots.h"

#include "device/sim/SimulatedMousePreset.h"
#include "profiles/ProfilePanelModel.h"
#include "session/DeviceSession.h"
#include "session/ProfileLinks.h"
#include "settings/SettingsPageModel.h"

#include <QCoro/QCoroTask>

#include <QScopeGuard>

namespace {

using pelmar::test::runFor;
using pelmar::test::saveWindow;
using pelmar::test::ScreenHarness;

// Reaches the session through the model of the page now shown. Null while there is no page or the
// page has no settings model.
pelmar::DeviceSession *sessionOf(const ScreenHarness &ui)
{
    QQuickItem *page = ui.currentPage();
    auto *model = page ? page->property("model").value<pelmar::SettingsPageModel *>() : nullptr;
    return model ? model->session() : nullptr;
}

// The settings page with profiles Work (linked to two applications) and Game.
bool openPage(ScreenHarness &ui)
{
    // The battery is set before loading, so the page starts with this level.
    ui.addMouse(pelmar::sim::SimulatedMousePreset::dongle())->changeBattery(60, false);
    if (!ui.load() || !ui.showsScreens())
        return false;
    ui.router->navigate(pelmar::Router::detailAddress(QStringLiteral("USB DONGLE")));
    bool ok = QTest::qWaitFor([&] { return ui.find(QStringLiteral("profileRow_0")) != nullptr; }, 10000);
    // Runs only once the first row exists, as && stops at a failed wait. The lambda uses the
    // session without a null check and depends on that order.
    ok = ok && QTest::qWaitFor([&] { return sessionOf(ui)->mouseConfigInfo().has_value(); }, 10000);
    if (!ok)
        return false;
    pelmar::ProfileStore &store = *sessionOf(ui)->profile();
    // The onboard profile holds position 0, so Work becomes 1 and Game 2; the calls below and the
    // dialog's row numbers count on it.
    store.createProfile(QStringLiteral("Work"), 0);
    store.createProfile(QStringLiteral("Game"), 0);
    return store.setProfiles([](const QList<pelmar::Profile> &profiles) {
        QList<pelmar::Profile> linked = pelmar::profile_links::linked(profiles, 1, {QStringLiteral("libreoffice"), {}});
        // Continues from the list returned by the previous call. Starting from "profiles" again
        // would lose the first of Work's two links.
        linked = pelmar::profile_links::linked(linked, 1, {{}, QStringLiteral("Gimp")});
        return pelmar::profile_links::linked(linked, 2, {QStringLiteral("supertuxkart"), QStringLiteral("SuperTuxKart")});
    });
}

// Triggers the row's linkRequested by name instead of going through its menu. False if the row
// does not exist.
bool openLinkDialog(ScreenHarness &ui, int row)
{
    QQuickItem *item = ui.find(QStringLiteral("profileRow_") + QString::number(row));
    return item && QMetaObject::invokeMethod(item, "linkRequested");
}

bool appLinksShots(const QString &folder)
{
    // Desktop entries and icons for three of the open applications; the
    // fourth has none and shows the plain glyph.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", DESKTOP_ENTRIES_FIXTURE "/user:" DESKTOP_ENTRIES_FIXTURE "/system");
    // Puts the variable back on whichever way the function is left, since other picture sets may
    // run in the same process.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_DIRS", dataDirs); });
    // Supplies a fixed list of open applications in place of the real desktop's. It is set for the
    // class, not for one panel, so it has to be in place before the harness builds the page.
    pelmar::ProfilePanelModel::setDesktop(true, []() -> QCoro::Task<pelmar::AppLinks> {
        co_return pelmar::AppLinks{{QStringLiteral("firefox-esr"), QStringLiteral("firefox-esr")},
                                   {QStringLiteral("supertuxkart"), QStringLiteral("SuperTuxKart")},
                                   {QStringLiteral("painter-bin"), QStringLiteral("PainterMain")},
                                   {QStringLiteral("blender"), QStringLiteral("Blender")}};
    });
    bool ok = true;
    {
        // The inner scope ends this harness before the desktop support is switched off below, so
        // no page is alive across the change.
        ScreenHarness ui;
        ok = openPage(ui);
        runFor(800);
        ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_links.png"));
        ok = ok && openLinkDialog(ui, 1);
        runFor(600);
        ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_link_dialog.png"));
        // Closes the dialog before the language changes, so the next picture shows the page with
        // the row's links again.
        QTest::keyClick(ui.window, Qt::Key_Escape);
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        runFor(600);
        ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_links_en.png"));
        ok = ok && openLinkDialog(ui, 1);
        runFor(600);
        ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_link_dialog_en.png"));
    }
    // With support off, the link dialog shows its form for a desktop that does not tell which
    // applications are open.
    pelmar::ProfilePanelModel::setDesktop(false, {});
    {
        ScreenHarness ui;
        ok = ok && openPage(ui);
        ui.i18n.changeLanguage(QStringLiteral("en_US"));
        ok = ok && openLinkDialog(ui, 2);
        runFor(600);
        ok = ok && saveWindow(ui, folder, QStringLiteral("profiles_link_unsupported_en.png"));
    }
    return ok;
}

// Pairs the set's name with its function at program start, before main runs.
const pelmar::test::ShotSet appLinksSet(QStringLiteral("applinks"), appLinksShots);

} // namespace
