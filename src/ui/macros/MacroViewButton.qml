import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// A text button of the macro views: filled, or outlined on a given background.
ActionButton {
    id: button

    property color fillColor: "transparent"
    property color textColor: "white"
    property color borderColor: "white"

    font.family: Theme.fontFamily
    font.pixelSize: 14
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    opacity: enabled ? 1 : 0.4

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 36
        radius: 6
        color: button.fillColor
        opacity: button.hovered ? 0.85 : 1
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? "#0066FF" : button.borderColor
    }
}
