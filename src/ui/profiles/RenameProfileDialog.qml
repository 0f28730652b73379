import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// Gives a profile a new name; Confirm is offered only for a name the rename
// rules accept.
PanelDialog {
    id: dialog

    required property ProfilePanelModel model
    property int position: -1
    property string message

    objectName: "renameProfileDialog"
    width: Math.min(560, parent ? parent.width - 80 : 560)
    nearTop: true
    titleText: { I18n.revision; return I18n.plain("rename") }

    function openFor(index, storedName) {
        position = index;
        nameField.text = storedName;
        message = "";
        open();
    }

    function confirm() {
        if (!confirmButton.enabled)
            return;
        if (model.rename(position, nameField.text))
            close();
    }

    onOpened: nameField.forceActiveFocus()

    contentItem: Column {
        spacing: 8

        Text {
            width: parent.width
            text: { I18n.revision; return I18n.plain("enterConfigName") }
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        ProfileNameField {
            id: nameField
            objectName: "renameNameField"
            width: parent.width
            showCounter: false
            placeholderText: { I18n.revision; return I18n.plain("enterConfigName") }
            refused: dialog.message.length > 0
            onTextEdited: dialog.message = dialog.model.renameMessage(dialog.position, text)
            onAccepted: dialog.confirm()
        }
        Text {
            objectName: "renameMessage"
            width: parent.width
            visible: dialog.message.length > 0
            text: dialog.message
            textFormat: Text.PlainText
            color: "#E53E3E"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    DialogButton {
        id: confirmButton
        objectName: "renameConfirm"
        implicitWidth: 100
        text: { I18n.revision; return I18n.plain("ok") }
        enabled: dialog.message.length === 0 && nameField.text.length > 0
        onClicked: dialog.confirm()
    }
    DialogButton {
        objectName: "renameCancel"
        implicitWidth: 100
        text: { I18n.revision; return I18n.plain("cancel") }
        outline: true
        onClicked: dialog.close()
    }
}
