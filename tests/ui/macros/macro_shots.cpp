// The "macros" pictures: the creation view on its three pages, the edit
// view with its reset confirmation, a long recording scrolled to its record
// button, and an unsaved macro brought back after the mouse was unplugged,
// in both languages.

#include "macro_window.h"
#include "screen_shots.h"

#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {

using pelmar::test::MacroWindow;
using pelmar::test::ScreenHarness;

bool macroShots(const QString &folder)
{
    QTextStream out(stdout);
    bool ok = true;
    for (const QString &language : {u"zh_CN"_s, u"en_US"_s}) {
        ScreenHarness ui;
        ui.i18n.changeLanguage(language);
        pelmar::sim::MouseFirmware *mouse = ui.addMouse(pelmar::sim::SimulatedMousePreset::cable());
        mouse->setFirmwareVersion(u"2.0.0"_s); // all four play modes
        MacroWindow macros(ui);
        if (!macros.open()) {
            out << "the settings page did not open" << Qt::endl;
            return false;
        }
        const QString suffix = language == u"en_US"_s ? u"_en"_s : QString();
        auto shot = [&](const QString &name) {
            pelmar::test::runFor(300);
            ok = pelmar::test::saveWindow(ui, folder, name + suffix + u".png"_s) && ok;
        };

        pelmar::MacroRecord sample;
        sample.name = u"Burst fire"_s;
        sample.type = 2;
        macros.session->macro()->setMacroList({sample});
        macros.session->setSelKeyIndex(2);
        shot(u"macros_tab"_s);

        macros.viewModel->openCreation();
        shot(u"macros_create_name"_s);
        macros.viewModel->enterName(u"Combo"_s);
        shot(u"macros_create_type"_s);
        macros.viewModel->chooseType(2);
        macros.editorReports(pelmar::test::pressOfA(u"Combo"_s, 2));
        shot(u"macros_create_editor"_s);
        macros.viewModel->exit();
        shot(u"macros_exit_dialog"_s);
        macros.viewModel->exitDirectly();

        macros.viewModel->openEdit(0);
        macros.viewModel->save();
        shot(u"macros_edit"_s);
        if (QQuickItem *reset = macros.inViews(u"macroReset"_s)) {
            ui.click(reset);
            shot(u"macros_reset_confirmation"_s);
            QTest::keyClick(ui.window, Qt::Key_Escape);
        }
        macros.viewModel->exit();

        // 75 key taps recorded: about 300 actions, the list scrolled so that
        // the newest ones and Pause show.
        macros.viewModel->openCreation();
        macros.viewModel->enterName(u"Long"_s);
        macros.viewModel->chooseType(2);
        pelmar::test::runFor(300);
        if (QQuickItem *record = macros.inViews(u"recordButton"_s)) {
            ui.click(record);
            for (int tap = 0; tap < 75; ++tap)
                QTest::keyClick(ui.window, Qt::Key_A);
            shot(u"macros_long_recording"_s);
            ui.click(record);
        }
        macros.viewModel->exitDirectly();

        // Unplugged in the middle of a new macro, plugged in again: the page
        // opens with the macro.
        macros.viewModel->openCreation();
        macros.viewModel->enterName(u"Combo"_s);
        macros.viewModel->chooseType(3);
        macros.editorReports(pelmar::test::pressOfA(u"Combo"_s, 3));
        ui.backend.unplug(mouse);
        if (!QTest::qWaitFor([&] { return ui.router->page() == pelmar::Router::Page::Home; })) {
            out << "the settings page did not leave when the mouse went" << Qt::endl;
            return false;
        }
        ui.backend.plug(mouse);
        if (!macros.enterPage() || !QTest::qWaitFor([&] { return macros.viewModel->isOpen(); })) {
            out << "the unsaved macro did not come back" << Qt::endl;
            return false;
        }
        shot(u"macros_draft_restored"_s);
        macros.viewModel->exitDirectly();
    }
    return ok;
}

const pelmar::test::ShotSet macrosShots(u"macros"_s, macroShots);

} // namespace
