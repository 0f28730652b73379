import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The name in the views' header: the name, its length of 20, and a pen that
// opens a field to change it (tick or Enter takes the text, the cross or
// Escape drops it). The placeholder is fixed in every language.
Item {
    id: editor

    objectName: "macroNameEditor"
    required property MacroViewModel viewModel
    property bool editing: false

    implicitWidth: editing ? editRow.implicitWidth : showRow.implicitWidth
    implicitHeight: Math.max(editRow.implicitHeight, showRow.implicitHeight)

    function startEditing() {
        field.text = viewModel.name;
        editing = true;
        field.forceActiveFocus();
        field.selectAll();
    }
    function accept() {
        viewModel.rename(field.text);
        editing = false;
    }
    function dismiss() {
        editing = false;
    }

    Connections {
        target: editor.viewModel
        function onModeChanged() { editor.editing = false }
        function onRecordingChanged() { if (editor.viewModel.recording) editor.editing = false }
    }

    Row {
        id: showRow
        visible: !editor.editing
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Text {
            objectName: "macroNameText"
            anchors.verticalCenter: parent.verticalCenter
            text: editor.viewModel.name
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        Text {
            objectName: "macroNameCount"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 16
            rightPadding: 8
            text: editor.viewModel.name.length + "/" + editor.viewModel.maxNameLength
            color: "#eeeeee"
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        MacroIconButton {
            objectName: "macroNamePen"
            anchors.verticalCenter: parent.verticalCenter
            visible: !editor.viewModel.recording
            iconSource: "../assets/svgs/macroview_pen.svg"
            text: { I18n.revision; return I18n.plain("a11yMacroNameEdit") }
            onClicked: editor.startEditing()
        }
    }

    Row {
        id: editRow
        visible: editor.editing
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        TextField {
            id: field
            objectName: "macroNameField"
            width: 240
            maximumLength: editor.viewModel.maxNameLength
            placeholderText: editor.viewModel.namePlaceholder
            placeholderTextColor: "#888888"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            rightPadding: countText.implicitWidth + 12
            Accessible.name: { I18n.revision; return I18n.plain("a11yMacroNameField") }
            background: Rectangle {
                color: "transparent"
                radius: 4
                border.width: 1
                border.color: field.activeFocus ? "#0066FF" : "#888888"
            }
            onTextEdited: editor.viewModel.nameExists(text)
            onAccepted: editor.accept()
            Keys.onEscapePressed: editor.dismiss()

            Text {
                id: countText
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: field.text.length + "/" + editor.viewModel.maxNameLength
                color: "#888888"
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
        MacroIconButton {
            objectName: "macroNameCancel"
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "../assets/svgs/macroview_close.svg"
            text: { I18n.revision; return I18n.plain("a11yMacroNameCancel") }
            onClicked: editor.dismiss()
        }
        MacroIconButton {
            objectName: "macroNameConfirm"
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "../assets/svgs/macroview_check.svg"
            text: { I18n.revision; return I18n.plain("a11yMacroNameConfirm") }
            onClicked: editor.accept()
        }
    }
}
