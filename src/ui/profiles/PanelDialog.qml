import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Pelmar

// The frame of the profiles panel's dialogs: modal, over the whole window,
// a title in the header (with a close control when asked for) and the
// buttons centred in the footer. Escape closes it.
Dialog {
    id: dialog

    property string titleText
    property bool closeButton: false
    // Centred, or near the top of the window.
    property bool nearTop: false
    property int titleAlignment: Text.AlignLeft
    default property alias footerButtons: buttonRow.data

    parent: T.Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? (nearTop ? 80 : Math.round((parent.height - height) / 2)) : 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    leftPadding: 24
    rightPadding: 24
    topPadding: 8
    bottomPadding: 16

    // The dialog's accessible name.
    title: titleText

    background: Rectangle {
        color: "#2D3748"
        radius: 8
    }

    header: Item {
        implicitHeight: 48
        Text {
            objectName: "dialogTitle"
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.right: parent.right
            anchors.rightMargin: dialog.closeButton ? 56 : 24
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.titleText
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            elide: Text.ElideRight
            horizontalAlignment: dialog.titleAlignment
        }
        ActionButton {
            id: closeControl
            objectName: "dialogClose"
            visible: dialog.closeButton
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            activeFocusOnTab: visible
            accessibleName: { I18n.revision; return I18n.plain("a11yCloseDialog") }
            onClicked: dialog.close()
            contentItem: Text {
                text: "\u2715"
                color: "white"
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 4
                color: closeControl.hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                border.width: closeControl.visualFocus ? 2 : 0
                border.color: Theme.primaryColor
            }
        }
    }

    footer: Item {
        implicitHeight: 40 + 24
        Row {
            id: buttonRow
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            spacing: 12
        }
    }
}
