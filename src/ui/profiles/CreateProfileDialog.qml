import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// Creates a profile as a copy of the one setting changes go to. The name
// rules run on every change and again on Confirm.
PanelDialog {
    id: dialog

    required property ProfilePanelModel model
    property string message

    objectName: "createProfileDialog"
    width: Math.max(500, implicitWidth)
    height: Math.max(260, implicitHeight)
    titleText: { I18n.revision; return I18n.plain("createConfigName") }
    closeButton: true

    function openEmpty() {
        nameField.text = "";
        message = "";
        open();
    }

    function confirm() {
        message = model.createMessage(nameField.text);
        if (message.length > 0) {
            nameField.forceActiveFocus();
            return;
        }
        if (model.create(nameField.text))
            close();
    }

    onOpened: nameField.forceActiveFocus()

    contentItem: Column {
        spacing: 16

        Text {
            objectName: "createTip"
            width: parent.width
            text: { I18n.revision; return I18n.plain("createConfigTip") }
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        Column {
            width: parent.width
            spacing: 6

            ProfileNameField {
                id: nameField
                objectName: "createNameField"
                width: parent.width
                placeholderText: { I18n.revision; return I18n.plain("enterConfigName") }
                refused: dialog.message.length > 0
                onTextEdited: dialog.message = dialog.model.createMessage(text)
                onAccepted: dialog.confirm()
            }
            Text {
                objectName: "createMessage"
                width: parent.width
                visible: dialog.message.length > 0
                text: dialog.message
                textFormat: Text.PlainText
                color: "#FC8181"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    DialogButton {
        objectName: "createConfirm"
        text: { I18n.revision; return I18n.plain("ok") }
        onClicked: dialog.confirm()
    }
    DialogButton {
        objectName: "createCancel"
        text: { I18n.revision; return I18n.plain("cancel") }
        outline: true
        onClicked: dialog.close()
    }
}
