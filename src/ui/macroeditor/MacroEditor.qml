import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// The working area in which one macro is built: type, standard delay,
// recording and the action list.
//
// The owner gives it the macro and keeps what it reports:
//     MacroEditor {
//         hasMacroType4: page.session.hasMacroType4  // type 4 offered
//         macro: view.workingMacro       // { name, type, actions } as stored
//         onEdited: changed => view.workingMacro = changed
//     }
// `recording` is true while live recording is on; endRecording() stops it
// (the owner calls it when its view closes). While recording, presses on
// buttons and icons inside `recordingScope` (the whole window when null)
// reach them instead of being recorded.
Item {
    id: editor

    objectName: "macroEditor"
    // Whether the mouse's firmware plays macro type 4, so the editor offers it.
    required property bool hasMacroType4
    property var macro: ({ name: "", type: -1, actions: [] })
    readonly property bool recording: editorModel.recording
    property Item recordingScope: null
    readonly property alias model: editorModel

    // The whole changed record, after every change of type or actions.
    signal edited(var changed)

    function endRecording() { editorModel.stopRecording() }

    implicitWidth: 900
    // The whole list; given less, the list scrolls under the top row.
    implicitHeight: topRow.implicitHeight + content.spacing + actionList.height

    readonly property color greyedText: Qt.rgba(156 / 255, 163 / 255, 175 / 255, 1)

    MacroEditorModel {
        id: editorModel
        macro: editor.macro
        hasMacroType4: editor.hasMacroType4
        onEdited: changed => editor.edited(changed)
    }

    MacroRecorder {
        id: recorder
        model: editorModel
        window: editor.Window.window
        scope: editor.recordingScope
    }

    Component.onDestruction: editorModel.stopRecording()

    // A newly inserted action takes the focus, so that a key or a delay can be
    // given to it at once. While recording, the newest actions and the
    // record button stay in view, so that Pause can always be reached.
    Connections {
        target: editorModel
        function onRowsInserted(parent, first, last) {
            if (editorModel.recording)
                Qt.callLater(editor.showRecordButton);
            else
                Qt.callLater(editor.activateAction, first);
        }
        function onRecordingChanged() {
            if (editorModel.recording)
                Qt.callLater(editor.showRecordButton);
        }
    }

    function actionAt(row) {
        for (let i = 0; i < actionRepeater.count; ++i) {
            const item = actionRepeater.itemAt(i);
            if (item && item.row === row)
                return item;
        }
        return null;
    }

    function focusAction(row) {
        const item = actionAt(row);
        if (item)
            item.forceActiveFocus();
    }

    // A new delay opens its field, a new key or button waits for its input.
    function activateAction(row) {
        const item = actionAt(row);
        if (item)
            item.activate();
    }

    function showRecordButton() {
        actionList.forceLayout();
        scrollFollower.ensureVisible(recordPlace);
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        spacing: 24

        RowLayout {
            id: topRow
            Layout.fillWidth: true
            spacing: 12

            Text {
                objectName: "createTypeLabel"
                text: { I18n.revision; return I18n.plain("createType") }
                color: editor.recording ? editor.greyedText : Theme.text
                font.pixelSize: 14
            }

            Row {
                objectName: "macroTypeButtons"
                spacing: 12
                Accessible.role: Accessible.Grouping
                Accessible.name: { I18n.revision; return I18n.plain("a11yMacroTypes") }

                Repeater {
                    model: editorModel.typeChoices
                    delegate: MacroTypeButton {
                        required property int modelData
                        macroType: modelData
                        chosen: editorModel.type === modelData
                        enabled: !editor.recording
                        onClicked: editorModel.chooseType(modelData)
                    }
                }
            }

            Item { Layout.fillWidth: true }

            ModelCheckBox {
                id: standardDelayBox
                objectName: "standardDelayBox"
                checked: editorModel.standardDelayOn
                enabled: !editor.recording
                onClicked: editorModel.standardDelayOn = !checked
                text: { I18n.revision; return I18n.plain("standardDelay") }
                font.pixelSize: 14
                textColor: editor.recording ? editor.greyedText : Theme.text
            }

            TextField {
                id: standardDelayField
                objectName: "standardDelayField"
                visible: editorModel.standardDelayOn
                Layout.preferredWidth: 50
                text: editorModel.standardDelay
                maximumLength: 5
                validator: IntValidator { bottom: 1; top: 99999 }
                inputMethodHints: Qt.ImhDigitsOnly
                horizontalAlignment: TextInput.AlignHCenter
                color: Theme.text
                font.pixelSize: 14
                padding: 4
                background: Rectangle {
                    color: "#2b2d31"
                    radius: 4
                    border.width: 1
                    border.color: standardDelayField.activeFocus ? Theme.primaryColor : "#4a5568"
                }
                Accessible.name: { I18n.revision; return I18n.plain("a11yMacroStandardDelayValue") }
                onTextEdited: {
                    if (acceptableInput)
                        editorModel.standardDelay = parseInt(text);
                }
                onEditingFinished: text = Qt.binding(() => editorModel.standardDelay)
            }
            Text {
                objectName: "standardDelayFixed"
                visible: !editorModel.standardDelayOn
                text: "50"
                color: Theme.text
                font.pixelSize: 14
            }
            Text {
                text: "ms"
                color: Theme.text
                font.pixelSize: 14
            }
        }

        // The action list scrolls (wheel, scroll bar, and the keyboard: the
        // focused action is kept in view, Page Up and Page Down scroll).
        Flickable {
            id: actionScroller
            objectName: "macroActionScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: actionList.height
            contentWidth: width
            contentHeight: actionList.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                objectName: "macroActionScrollBar"
                Accessible.name: { I18n.revision; return I18n.plain("a11yScrollBarVertical") }
                policy: actionScroller.contentHeight > actionScroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            FocusScroller {
                id: scrollFollower
                flickable: actionScroller
            }

            Flow {
                id: actionList
                objectName: "macroActionList"
                // The scroll bar's lane stays free.
                width: actionScroller.width - scrollBar.width
                // 4 pixels apart across; each place has 22 pixels above and below
                // its box for the arrows, so the boxes of two lines are 48 apart.
                spacing: 4
                Accessible.role: Accessible.List
                Accessible.name: { I18n.revision; return I18n.plain("a11yMacroActions") }

                Repeater {
                    id: actionRepeater
                    model: editorModel
                    delegate: MacroActionItem {
                        editorModel: editor.model
                        actionFlow: actionList
                        focusRow: editor.focusAction
                    }
                }

                Item {
                    id: recordPlace
                    width: recordButton.width
                    height: 100

                    MacroRecordButton {
                        id: recordButton
                        objectName: "recordButton"
                        anchors.verticalCenter: parent.verticalCenter
                        recording: editorModel.recording
                        empty: editorModel.count === 0
                        onClicked: {
                            if (editorModel.recording)
                                editorModel.stopRecording();
                            else
                                editorModel.startRecording(recorder.lastInputTime);
                        }
                    }
                }
            }
        }
    }
}
