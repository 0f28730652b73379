import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// The working area in which one macro is built: type, standard delay,
// recording and the action list.
//
// The owner gives it the macro and keeps what it reports:
//     MacroEditor {
//         session: page.session          // for hasMacroType4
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
    required property QtObject session
    property var macro: ({ name: "", type: -1, actions: [] })
    readonly property bool recording: editorModel.recording
    property Item recordingScope: null
    readonly property alias model: editorModel

    // The whole changed record, after every change of type or actions.
    signal edited(var changed)

    function endRecording() { editorModel.stopRecording() }

    implicitWidth: 900
    implicitHeight: content.implicitHeight

    readonly property color greyedText: Qt.rgba(156 / 255, 163 / 255, 175 / 255, 1)

    MacroEditorModel {
        id: editorModel
        macro: editor.macro
        hasMacroType4: editor.session ? editor.session.hasMacroType4 : false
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
    // given to it at once.
    Connections {
        target: editorModel
        function onRowsInserted(parent, first, last) {
            if (!editorModel.recording)
                Qt.callLater(editor.focusAction, first);
        }
    }

    function focusAction(row) {
        for (let i = 0; i < actionRepeater.count; ++i) {
            const item = actionRepeater.itemAt(i);
            if (item && item.row === row) {
                item.forceActiveFocus();
                return;
            }
        }
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 24

        RowLayout {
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

        Flow {
            id: actionList
            objectName: "macroActionList"
            Layout.fillWidth: true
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
