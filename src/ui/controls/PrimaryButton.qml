import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The primary button of every screen.
Button {
    id: control

    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontPixelSize
    leftPadding: Theme.primaryButtonPadding
    rightPadding: Theme.primaryButtonPadding
    topPadding: 8
    bottomPadding: 8

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.primaryButtonText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitHeight: 40
        radius: Theme.primaryButtonRadius
        color: control.hovered ? Theme.primaryButtonHover : Theme.primaryButtonBackground
        opacity: control.enabled ? 1 : 0.4
        Behavior on color {
            ColorAnimation { duration: Theme.primaryButtonTransitionMs }
        }
    }
}
