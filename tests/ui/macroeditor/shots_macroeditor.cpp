// Pictures of the macro editor with a recorded macro, in both languages.

#include "editor_harness.h"
#include "screen_shots.h"

namespace {

using pelmar::test::EditorHarness;

// Ctrl+C, a left click and a mouse-button action inserted by hand, recorded
// with measured delays, then one delay being typed.
void recordSample(pelmar::MacroEditorModel &model)
{
    model.setStandardDelayOn(false);
    model.startRecording(1000);
    model.recordKey(QStringLiteral("ControlLeft"), true, false, 1000);
    model.recordKey(QStringLiteral("KeyC"), true, false, 1085);
    model.recordKey(QStringLiteral("KeyC"), false, false, 1162);
    model.recordKey(QStringLiteral("ControlLeft"), false, false, 1210);
    model.recordMouseButton(0, true, 1530);
    model.recordMouseButton(0, false, 1602);
    model.stopRecording();
    model.setStandardDelayOn(true);
    model.insertAction(model.rowCount() - 1, 3, true);
    model.setMouseButton(model.rowCount() - 1, 3);
}

bool editorShot(const QString &folder, const QString &language, const QString &name)
{
    EditorHarness ui;
    ui.i18n.changeLanguage(language);
    if (!ui.loadEditor(pelmar::test::macroFromText("", 2), true))
        return false;
    recordSample(*ui.model);
    pelmar::test::runFor(300);
    ui.editor->forceActiveFocus(); // away from the inserted action
    // The pointer over the fifth action shows its insert and remove controls.
    const QQuickItem *box = ui.partOf(4, QStringLiteral("actionBox"));
    if (!box)
        return false;
    QTest::mouseMove(ui.window, QPoint(5, 5));
    QTest::mouseMove(ui.window, box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
    pelmar::test::runFor(300);
    return pelmar::test::saveWindow(ui, folder, name);
}

const pelmar::test::ShotSet macroEditorShots(QStringLiteral("macroeditor"), [](const QString &folder) {
    return editorShot(folder, QStringLiteral("zh_CN"), QStringLiteral("macroeditor.png"))
        && editorShot(folder, QStringLiteral("en_US"), QStringLiteral("macroeditor_en.png"));
});

} // namespace
