import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// A slider of whole numbers with its value and unit under its left end.
Column {
    id: box

    property alias slider: control
    property alias from: control.from
    property alias to: control.to
    property int shownValue
    property color fill: Theme.accent
    property string unit
    property string accessibleName
    signal dragged(int value)
    signal released(int value)

    spacing: 8

    CommitSlider {
        id: control
        objectName: "valueSlider"
        width: box.width
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: box.shownValue
        Accessible.role: Accessible.Slider
        // Qt's accessibility bridge reads a slider's range from these names,
        // not from `from` and `to`; without them a screen reader hears 0 to 0.
        readonly property real minimumValue: from
        readonly property real maximumValue: to
        Accessible.name: box.accessibleName
        // A screen reader's step goes the way of an arrow key: one step,
        // then the value is let go.
        Accessible.onIncreaseAction: step(1)
        Accessible.onDecreaseAction: step(-1)
        function step(by) {
            if (by > 0)
                increase();
            else
                decrease();
            box.dragged(Math.round(value));
            box.released(Math.round(value));
        }
        onMoved: box.dragged(Math.round(value))
        onCommitted: (released) => box.released(released)
        background: Rectangle {
            x: control.leftPadding
            y: control.topPadding + control.availableHeight / 2 - height / 2
            width: control.availableWidth
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.2)
            Rectangle {
                width: control.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: box.fill
            }
        }
        handle: Rectangle {
            x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
            y: control.topPadding + control.availableHeight / 2 - height / 2
            width: 16
            height: 16
            radius: 8
            color: box.fill
            border.width: control.visualFocus ? 2 : 0
            border.color: "white"
        }
    }

    Text {
        objectName: "valueText"
        text: box.shownValue + " " + box.unit
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
}
