import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The name field of the create and rename dialogs: at most 20 characters,
// a length counter inside at its right end, and a red border and counter
// while the name is refused.
TextField {
    id: field

    property bool refused: false
    property bool showCounter: true

    implicitHeight: 40
    maximumLength: 20
    rightPadding: showCounter ? counter.implicitWidth + 20 : 10
    leftPadding: 10
    color: "white"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.5)
    font.family: Theme.fontFamily
    font.pixelSize: 14
    selectByMouse: true
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText

    background: Rectangle {
        radius: 6
        color: "transparent"
        border.width: field.activeFocus || field.refused ? 2 : 1
        border.color: field.refused ? "#E53E3E" : (field.activeFocus ? "#0066FF" : Qt.rgba(1, 1, 1, 0.4))
    }

    Text {
        id: counter
        objectName: "nameCounter"
        visible: field.showCounter
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 10
        text: field.length + "/20"
        color: field.refused ? "#E53E3E" : "#A0AEC0"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        Accessible.ignored: true
    }
}
