import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The small "+" at either side of a macro action; it turns by 45 degrees
// while its insert menu is open.
ActionButton {
    id: button

    property bool turned: false

    width: 18
    height: 18
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: 9
        color: "#0066FF"
        border.width: 1
        border.color: "white"
    }
    contentItem: Item {
        rotation: button.turned ? 45 : 0
        Behavior on rotation { NumberAnimation { duration: 120 } }
        Rectangle { anchors.centerIn: parent; width: 9; height: 1.6; color: "white" }
        Rectangle { anchors.centerIn: parent; width: 1.6; height: 9; color: "white" }
    }
}
