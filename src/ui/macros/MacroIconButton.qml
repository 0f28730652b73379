import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import Pelmar

// A small single-colour icon that acts as a button, reachable with Tab and
// pressed with Enter or Space like any button.
ActionButton {
    id: button

    property url iconSource
    property color iconColor: "white"
    property int iconSize: 20

    padding: 2
    implicitWidth: iconSize + leftPadding + rightPadding
    implicitHeight: iconSize + topPadding + bottomPadding
    display: AbstractButton.IconOnly

    contentItem: IconImage {
        source: button.iconSource
        sourceSize.width: button.iconSize
        sourceSize.height: button.iconSize
        color: button.hovered ? "#0066FF" : button.iconColor
    }

    background: Rectangle {
        color: "transparent"
        radius: 4
        border.width: button.visualFocus ? 1 : 0
        border.color: "#0066FF"
    }
}
