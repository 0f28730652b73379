import QtQuick
import Pelmar

// A footer button of the settings page's dialogs: filled (the accent, or
// another colour) or outlined.
ActionButton {
    id: control

    property bool outline: false
    property color fill: Theme.accent
    property color hoverFill: Theme.primaryButtonHover

    implicitWidth: 120
    implicitHeight: 40
    font.family: Theme.fontFamily
    font.pixelSize: 16

    contentItem: Text {
        text: control.text
        font: control.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 8
        color: control.outline ? (control.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                               : (control.hovered ? control.hoverFill : control.fill)
        border.width: control.outline ? 1 : 0
        border.color: "#D7DEE3"
        opacity: control.enabled ? 1 : 0.4

        // The keyboard focus ring.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.primaryColor
            visible: control.visualFocus
        }
    }
}
