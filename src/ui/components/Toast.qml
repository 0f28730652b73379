import QtQuick
import Pelmar

// One toast: status colour, title, optional description (line breaks kept)
// and an optional close button. The extra top margin keeps a toast at the top
// clear of a page header.
Item {
    id: toast

    required property int toastId
    required property string title
    required property string description
    required property string status
    required property color statusColor
    required property bool isClosable
    required property int topMargin

    objectName: "toast_" + toastId
    // Read out by a screen reader as the views' notices are.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title
    Accessible.description: description
    width: body.width
    height: visible ? body.height + topMargin : 0

    Rectangle {
        id: body
        y: toast.topMargin
        width: Math.min(Math.max(content.implicitWidth + 24 + closeButton.width, 300), 560)
        height: content.implicitHeight + 24
        radius: 6
        color: toast.statusColor

        // The toast itself takes clicks, so they do not reach what is under it.
        MouseArea {
            anchors.fill: parent
        }

        Row {
            id: content
            x: 12
            y: 12
            spacing: 10

            StatusGlyph {
                status: toast.status
                anchors.top: parent.top
                anchors.topMargin: 2
            }

            Column {
                spacing: 2
                width: Math.min(implicitWidth, 560 - 24 - 30 - closeButton.width)

                Text {
                    objectName: "toastTitle"
                    text: toast.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                    wrapMode: Text.Wrap
                    width: Math.min(implicitWidth, 480)
                }
                Text {
                    objectName: "toastDescription"
                    visible: text.length > 0
                    text: toast.description
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    width: Math.min(implicitWidth, 480)
                }
            }
        }

        Item {
            id: closeButton
            objectName: "toastClose"
            visible: toast.isClosable
            width: visible ? 24 : 0
            height: 24
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6

            Text {
                anchors.centerIn: parent
                text: "\u2715"
                color: "white"
                font.pixelSize: 12
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: NotificationService.close(toast.toastId)
            }
        }
    }
}
