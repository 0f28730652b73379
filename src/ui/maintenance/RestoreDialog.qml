import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Pelmar

// Asks before the factory restore. Restore holds the focus when it opens, so
// Enter confirms and Escape cancels; it stays open while the restore runs and
// when the restore fails.
Dialog {
    id: dialog

    required property MaintenanceModel model

    objectName: "restoreDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 40 : 400)
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 24
    onClosed: model.closeDialog()
    onOpened: restoreButton.forceActiveFocus()

    // The dialog's accessible name.
    title: titleText.text

    Connections {
        target: dialog.model
        function onDialogOpenChanged() {
            if (dialog.model.dialogOpen)
                dialog.open();
            else
                dialog.close();
        }
    }

    background: Rectangle {
        color: "#2d3748"
        radius: 8
    }

    header: Item {
        implicitHeight: titleText.implicitHeight + 24
        Text {
            id: titleText
            objectName: "restoreDialogTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            text: { I18n.revision; return I18n.plain("restoreFactorySetting") }
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    contentItem: Text {
        objectName: "restoreDialogBody"
        text: { I18n.revision; return I18n.plain("resetConfirm") }
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 16
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            spacing: 12

            DialogButton {
                objectName: "restoreCancelButton"
                text: { I18n.revision; return I18n.plain("cancel") }
                outline: true
                onClicked: dialog.model.closeDialog()
            }
            DialogButton {
                id: restoreButton
                objectName: "restoreConfirmButton"
                text: { I18n.revision; return I18n.plain("restore") }
                fill: "#E53E3E"
                hoverFill: "#C53030"
                onClicked: dialog.model.confirmRestore()
            }
        }
    }
}
