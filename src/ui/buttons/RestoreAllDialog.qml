import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Pelmar

// Asks before every button goes back to its factory action. Reset confirms;
// Cancel, the cross, Escape and a click outside change nothing.
Dialog {
    id: dialog

    signal resetConfirmed()

    objectName: "restoreAllDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 400
    height: 300
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: { I18n.revision; return I18n.plain("tips") }

    background: Rectangle {
        color: "#2b2d31"
        radius: 12
        border.color: "#3a3d42"
    }

    header: Item {
        implicitHeight: 52
        Text {
            objectName: "dialogTitle"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: { I18n.revision; return I18n.plain("tips") }
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        ActionButton {
            id: closeCross
            objectName: "dialogClose"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            accessibleName: { I18n.revision; return I18n.plain("a11yRestoreAllClose") }
            onClicked: dialog.reject()
            contentItem: Text {
                text: "\u2715"
                color: closeCross.hovered ? "white" : "#a0aec0"
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 4
                color: closeCross.hovered ? "#3a3d42" : "transparent"
                border.width: closeCross.visualFocus ? 1 : 0
                border.color: "#FF5019"
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 16
        Image {
            objectName: "dialogIcon"
            Layout.alignment: Qt.AlignHCenter
            source: "../assets/svgs/icon_error.svg"
            sourceSize: Qt.size(40, 40)
            width: 40
            height: 40
        }
        Text {
            objectName: "dialogText"
            Layout.fillWidth: true
            text: { I18n.revision; return I18n.plain("restAllDefaultComfirm") }
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { Layout.fillHeight: true }
    }

    footer: Item {
        implicitHeight: 72
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            spacing: 12

            ActionButton {
                id: cancelButton
                objectName: "dialogCancel"
                width: 80
                height: 40
                text: { I18n.revision; return I18n.plain("cancel") }
                onClicked: dialog.reject()
                contentItem: Text {
                    text: cancelButton.text
                    color: "white"
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 6
                    color: cancelButton.hovered ? "#3a3d42" : "transparent"
                    border.width: cancelButton.visualFocus ? 2 : 1
                    border.color: cancelButton.visualFocus ? "#FF5019" : "#d7dee3"
                }
            }
            ActionButton {
                id: resetButton
                objectName: "dialogReset"
                width: 80
                height: 40
                text: { I18n.revision; return I18n.plain("reset") }
                onClicked: {
                    dialog.close();
                    dialog.resetConfirmed();
                }
                contentItem: Text {
                    text: resetButton.text
                    color: "white"
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 6
                    color: resetButton.down ? "#c94b43" : resetButton.hovered ? "#d65249" : "#EA5E56"
                    border.width: resetButton.visualFocus ? 2 : 0
                    border.color: "white"
                }
            }
        }
    }
}
