import QtQuick
import Pelmar

// A row of radio options: [{ code, text }]. The chosen one is `chosen`; a
// click (or a screen reader's Toggle) asks for it and the panel decides. Left and Right move between them.
Row {
    id: options

    property var choices: []
    property int chosen: -1
    // Prefix of the options' object names, e.g. "polling".
    property string name
    signal chooseRequested(int code)

    spacing: 16

    Repeater {
        id: repeater
        model: options.choices
        delegate: RadioChoice {
            id: radio
            required property var modelData
            required property int index
            objectName: options.name + "_" + modelData.code
            checked: options.chosen === modelData.code
            text: modelData.text
            font.family: Theme.fontFamily
            font.pixelSize: 13
            contentItem: Text {
                leftPadding: radio.indicator.width + radio.spacing
                text: radio.text
                font: radio.font
                color: "white"
                verticalAlignment: Text.AlignVCenter
            }
            indicator: Rectangle {
                x: radio.leftPadding
                y: (radio.height - height) / 2
                implicitWidth: 16
                implicitHeight: 16
                radius: 8
                color: radio.checked ? Theme.checkedFill : "transparent"
                border.width: radio.visualFocus ? 2 : 1.5
                border.color: radio.visualFocus ? "white" : (radio.checked ? Theme.checkedFill : Qt.rgba(1, 1, 1, 0.7))
                Rectangle {
                    anchors.centerIn: parent
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.radioDot
                    visible: radio.checked
                }
            }
            onClicked: options.chooseRequested(modelData.code)
            Keys.onLeftPressed: options.step(index, -1)
            Keys.onRightPressed: options.step(index, 1)
        }
    }

    function step(from, by) {
        const to = from + by;
        if (to < 0 || to >= choices.length)
            return;
        chooseRequested(choices[to].code);
        const item = repeater.itemAt(to);
        if (item)
            item.forceActiveFocus();
    }
}
