import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// One option of a switch card: title and description at the left, the switch
// at the right. The switch shows `on` and asks for a toggle; it moves only
// when the panel accepts the change.
Item {
    id: row

    property string title
    property string description
    property bool on
    property bool last: false
    readonly property alias control: toggle
    signal toggleRequested()

    Layout.fillWidth: true
    implicitHeight: texts.implicitHeight + 24

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: row.description
            textFormat: Text.PlainText
            color: "white"
            opacity: 0.7
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    ChoiceButton {
        id: toggle
        objectName: "switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: row.on
        accessibleName: row.title
        Accessible.description: row.description
        indicator: Rectangle {
            implicitWidth: 40
            implicitHeight: 22
            x: toggle.leftPadding
            y: (toggle.height - height) / 2
            radius: 11
            color: toggle.checked ? Theme.checkedFill : Qt.rgba(1, 1, 1, 0.24)
            border.width: toggle.visualFocus ? 2 : 0
            border.color: "white"
            Rectangle {
                x: toggle.checked ? parent.width - width - 3 : 3
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                color: Theme.switchThumb
            }
        }
        onClicked: row.toggleRequested()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(1, 1, 1, 0.1)
        visible: !row.last
    }
}
