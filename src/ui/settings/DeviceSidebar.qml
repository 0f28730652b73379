import QtQuick
import Pelmar

// The left column of the settings page: the online dot and the model's
// display name, a short line, then the configuration profiles.
Rectangle {
    id: sidebar

    objectName: "deviceSidebar"
    required property string displayName
    // The profiles panel goes here.
    default property alias panel: panelArea.data

    color: "#211a31"

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: "#aaaaaa"
    }

    Column {
        anchors.fill: parent
        anchors.rightMargin: 1

        Item {
            width: parent.width
            height: 60

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 25
                anchors.right: parent.right
                anchors.rightMargin: 25
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                Rectangle {
                    objectName: "statusDot"
                    width: 8
                    height: 8
                    radius: 4
                    color: "#33c169"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "displayName"
                    text: sidebar.displayName
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 1
            color: "#aaaaaa"
        }

        Item {
            id: panelArea
            objectName: "profilePanelArea"
            width: parent.width
            height: parent.height - 61
        }
    }
}
