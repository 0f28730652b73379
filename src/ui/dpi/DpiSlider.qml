import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The selected level's DPI: dragging shows the value, the release commits
// it, once per gesture (see CommitSlider).
CommitSlider {
    id: slider

    required property DpiScreenModel dpiModel
    readonly property color fill: dpiModel.selectedColor
    readonly property bool marksShown: dpiModel.min > 0 && dpiModel.max > 0 && dpiModel.max > dpiModel.min

    objectName: "dpiSlider"
    width: 600
    height: 24 + 24 + 20
    topPadding: 44
    leftPadding: 12
    rightPadding: 12
    from: dpiModel.min
    to: dpiModel.max
    stepSize: 1
    value: dpiModel.sliderValue
    Accessible.role: Accessible.Slider
    // Qt's accessibility bridge reads a slider's range from these names,
    // not from `from` and `to`; without them a screen reader hears 0 to 0.
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    Accessible.name: { I18n.revision; return I18n.plain("dpiSliderName") }

    onMoved: dpiModel.dragSlider(Math.round(value))
    onCommitted: (released) => dpiModel.releaseSlider(released)

    background: Item {
        x: slider.leftPadding
        y: slider.topPadding
        width: slider.availableWidth
        height: 24

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "#e0e0e0"
        }
        Rectangle {
            width: slider.visualPosition * parent.width + 12
            height: parent.height
            radius: 12
            color: slider.fill
        }
        Repeater {
            model: slider.marksShown ? slider.dpiModel.marks : []
            delegate: Item {
                required property int modelData
                readonly property real at: (modelData - slider.dpiModel.min) / (slider.dpiModel.max - slider.dpiModel.min)
                x: at * parent.width
                y: 0
                Rectangle {
                    x: -3
                    y: 9
                    width: 6
                    height: 6
                    radius: 3
                    color: "white"
                    opacity: 0.4
                }
                Text {
                    objectName: "dpiMark"
                    x: -width / 2
                    y: -24 - height / 2 + 4
                    text: parent.modelData
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
    }

    handle: Item {
        x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
        y: slider.topPadding
        width: 24
        height: 24
        Rectangle {
            x: 0
            y: 2
            width: 24
            height: 24
            radius: 12
            color: "black"
            opacity: 0.18
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "white"
            border.width: 2
            border.color: slider.visualFocus ? Theme.accent : slider.fill
        }
    }
}
