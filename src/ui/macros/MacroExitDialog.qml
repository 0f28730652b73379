import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// Asked on Exit from a view that has not been saved.
Popup {
    id: dialog

    objectName: "macroExitDialog"
    required property MacroViewModel viewModel

    width: 440
    x: parent ? (parent.width - 440) / 2 : 0
    y: parent ? parent.height / 2 - 100 : 0
    modal: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape
    onClosed: viewModel.cancelExit()

    Connections {
        target: dialog.viewModel
        function onExitDialogOpenChanged() {
            if (dialog.viewModel.exitDialogOpen)
                dialog.open();
            else
                dialog.close();
        }
    }
    onOpened: saveExitButton.forceActiveFocus()

    background: Rectangle {
        color: "#2b2d31"
        radius: 8
        border.width: 1
        border.color: "#555555"
    }

    contentItem: ColumnLayout {
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        Text {
            id: title
            objectName: "macroExitTitle"
            text: { I18n.revision; return I18n.plain("tips") }
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.bold: true
        }
        Text {
            Layout.preferredWidth: 360
            text: { I18n.revision; return I18n.plain("isSave") }
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            MacroViewButton {
                id: saveExitButton
                objectName: "macroSaveExit"
                text: { I18n.revision; return I18n.plain("saveExit") }
                fillColor: "#006BEE"
                borderColor: fillColor
                onClicked: dialog.viewModel.saveAndExit()
            }
            MacroViewButton {
                objectName: "macroDirectExit"
                text: { I18n.revision; return I18n.plain("directExit") }
                textColor: "#0066FF"
                borderColor: "#0066FF"
                onClicked: dialog.viewModel.exitDirectly()
            }
            MacroViewButton {
                objectName: "macroExitCancel"
                text: { I18n.revision; return I18n.plain("cancel") }
                onClicked: dialog.viewModel.cancelExit()
            }
        }
    }
}
