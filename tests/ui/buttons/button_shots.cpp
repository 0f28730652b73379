// The "buttons" set of pictures: the key screen without and with the
// assignment panel (each of its tabs), a changed button with its restore
// popover, and the restore-all dialog, in Chinese and English.

#include "button_screen_helpers.h"
#include "screen_shots.h"
#include "window_queries.h"

#include "device/sim/SimulatedMousePreset.h"

namespace {

using pelmar::test::ScreenHarness;
using pelmar::test::hotspot;
using pelmar::test::panelRow;
using pelmar::test::runFor;
using pelmar::test::saveWindow;
using pelmar::test::visibleNamed;

// Waits up to five seconds for a visible item of that name before clicking it. The false on a
// timeout stops the && chains of the caller, so no picture is saved of a screen that was not
// reached.
bool clickNamed(const ScreenHarness &ui, const QString &objectName)
{
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = visibleNamed(ui, objectName)) != nullptr; }, 5000))
        return false;
    ui.click(item);
    return true;
}

// Takes the pictures in a fixed order, each step building on the state left by the one before:
// without the changed button there would be no restore popover. Once ok is false it stays false,
// and the remaining waits and pictures are skipped.
bool languageShots(const QString &folder, const QString &lang)
{
    ScreenHarness ui;
    ui.i18n.changeLanguage(lang);
    ui.addMouse(pelmar::sim::SimulatedMousePreset::cable());
    if (!ui.load() || !ui.showsScreens() || !pelmar::test::openButtonScreen(ui))
        return false;
    // Both languages save into the same folder. The suffix gives buttons.png for Chinese and
    // buttons_en.png for English, so the second run does not overwrite the first.
    const QString suffix = lang == QLatin1String("en_US") ? QStringLiteral("_en") : QString();
    auto save = [&](const QString &name) {
        runFor(400);
        return saveWindow(ui, folder, name + suffix + QStringLiteral(".png"));
    };

    bool ok = save(QStringLiteral("buttons"));
    ui.click(hotspot(ui, 2));
    ok = ok && QTest::qWaitFor([&] { return visibleNamed(ui, QStringLiteral("assignmentPanel")) != nullptr; }, 5000);
    ok = ok && save(QStringLiteral("buttons_panel_system"));
    ok = ok && clickNamed(ui, QStringLiteral("panelTab_keyboardKey")) && save(QStringLiteral("buttons_panel_keyboard"));
    ok = ok && clickNamed(ui, QStringLiteral("panelTab_order")) && save(QStringLiteral("buttons_panel_instruction"));

    // A changed button: its row highlighted, its restore popover open.
    QQuickItem *row = panelRow(ui, QStringLiteral("Ctrl + C"));
    ok = ok && row;
    // This click is outside the && chain, so it needs its own check for a missing row; ok has
    // already kept the failure.
    if (row)
        ui.click(row);
    QTest::mouseMove(ui.window, pelmar::test::centreOf(hotspot(ui, 2)));
    ok = ok && QTest::qWaitFor([&] { return visibleNamed(ui, QStringLiteral("restoreDefaultButton")) != nullptr; }, 5000);
    ok = ok && save(QStringLiteral("buttons_restore_one"));

    // The Macro tab with a few macros in its list.
    if (pelmar::DeviceSession *session = pelmar::test::pageSession(ui)) {
        pelmar::MacroList macros;
        for (const char *name : {"Burst fire", "Reload", "Build wall", "Quick scope"}) {
            pelmar::MacroRecord macro;
            macro.name = QString::fromUtf8(name);
            macro.type = 2;
            macros.append(macro);
        }
        session->macro()->setMacroList(macros);
    }
    ok = ok && clickNamed(ui, QStringLiteral("panelTab_recordMacro")) && save(QStringLiteral("buttons_panel_macro"));
    // The dialog is left open and nothing is reset, since the harness ends with this function.
    ok = ok && clickNamed(ui, QStringLiteral("restoreAllButton"))
        && QTest::qWaitFor([&] { return visibleNamed(ui, QStringLiteral("dialogReset")) != nullptr; }, 5000)
        && save(QStringLiteral("buttons_restore_all"));
    return ok;
}

// Being a constant at namespace scope, the set is constructed during static initialisation. The
// two results are stored before they are combined, so a failure in Chinese does not skip the
// English pictures.
const pelmar::test::ShotSet buttonShots(QStringLiteral("buttons"), [](const QString &folder) {
    const bool chinese = languageShots(folder, QStringLiteral("zh_CN"));
    const bool english = languageShots(folder, QStringLiteral("en_US"));
    return chinese && english;
});

} // namespace
