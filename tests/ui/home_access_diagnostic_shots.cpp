// The home screen telling why the mouse cannot be opened, in both languages.

#include "home_access_diagnostic_fixture.h"
#include "screen_shots.h"

namespace {

bool diagnosticShots(const QString &folder)
{
    // Declared before the harness and so destroyed after it: the fake tree and the access check
    // outlive the window that uses them.
    pelmar::test::DeniedMouseFixture fixture;
    pelmar::test::ScreenHarness ui;
    fixture.install(ui);
    if (!ui.load() || !ui.showsScreens())
        return false;
    pelmar::test::runFor(1000);
    bool ok = pelmar::test::saveWindow(ui, folder, QStringLiteral("home_diagnostic.png"));
    ui.i18n.changeLanguage(QStringLiteral("en_US"));
    pelmar::test::runFor(500);
    // If the first save failed, && skips the second, so a failed run leaves no English shot
    // behind.
    ok = ok && pelmar::test::saveWindow(ui, folder, QStringLiteral("home_diagnostic_en.png"));
    return ok;
}

const pelmar::test::ShotSet diagnosticSet(QStringLiteral("diagnostic"), diagnosticShots);

} // namespace
