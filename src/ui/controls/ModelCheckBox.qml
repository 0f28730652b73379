import QtQuick
import Pelmar

// A labelled check box that shows a model's flag (`checked`, bound by the
// screen) and asks for the other value on a click, Space, Enter or a screen
// reader's Toggle: the screen handles `clicked` with `!checked`.
ChoiceButton {
    id: box

    property color textColor: "white"

    font.family: Theme.fontFamily
    font.pixelSize: 13

    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        font: box.font
        color: box.textColor
        verticalAlignment: Text.AlignVCenter
    }
    indicator: Rectangle {
        x: box.leftPadding
        y: (box.height - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 3
        color: box.checked ? Theme.checkedFill : "transparent"
        opacity: box.enabled ? 1 : 0.5
        border.width: box.visualFocus ? 2 : 1.5
        border.color: box.visualFocus ? "white" : (box.checked ? Theme.checkedFill : Qt.rgba(1, 1, 1, 0.7))
        Text {
            anchors.centerIn: parent
            text: "✓"
            color: "white"
            font.pixelSize: 12
            visible: box.checked
        }
    }
}
