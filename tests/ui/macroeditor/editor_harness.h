#pragma once

// The macro editor alone in a window, over the program's language service:
// a page with a back shortcut (Escape, Alt+Left) and a back-button area like
// the main window's, to see that recording keeps them from firing.

#include "home_harness.h"
#include "macro_text.h"

#include "macroeditor/MacroEditorModel.h"
#include "session/JsonVariant.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>

namespace pelmar::test {

inline const char *editorPage = R"(
import QtQuick
import Pelmar

Window {
    id: page
    width: 1000
    height: 440
    visible: true
    color: Theme.pageBackground

    property bool type4: false
    property int backCount: 0
    property var reported: null

    Shortcut {
        sequences: ["Escape", "Alt+Left"]
        onActivated: page.backCount++
    }

    MacroEditor {
        objectName: "editorUnderTest"
        x: 24
        y: 24
        width: page.width - 48
        hasMacroType4: page.type4
        onEdited: changed => {
            page.reported = changed;
            macro = changed;
        }
    }

    MouseArea {
        anchors.fill: parent
        z: 1000
        acceptedButtons: Qt.BackButton
        onClicked: page.backCount++
    }
}
)";

struct EditorHarness : ScreenHarness
{
    bool loadEditor(const MacroRecord &macro, bool type4 = false)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->loadData(QByteArray(editorPage));
        if (engine->rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        if (!window)
            return false;
        window->setProperty("type4", type4);
        editor = find(QStringLiteral("editorUnderTest"));
        model = editor ? editor->property("model").value<MacroEditorModel *>() : nullptr;
        if (!model)
            return false;
        // Given as the owner gives it: the stored form.
        editor->setProperty("macro", jsonToVariant(macro.toJson()));
        return QTest::qWaitForWindowExposed(window);
    }

    QString text() const { return macroText(model->record()); }
    int backCount() const { return window->property("backCount").toInt(); }

    QQuickItem *action(int row) const { return find(QStringLiteral("macroAction_%1").arg(row)); }
    // A control inside an action item.
    QQuickItem *partOf(int row, const QString &part) const
    {
        const QList<QQuickItem *> found = findAllUnder(action(row), part);
        return found.isEmpty() ? nullptr : found.constFirst();
    }

    QQuickItem *editor = nullptr;
    MacroEditorModel *model = nullptr;
};

} // namespace pelmar::test
