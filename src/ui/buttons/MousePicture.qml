import QtQuick
import Pelmar

// The top view of the mouse with, per button of the model's layout, its
// hotspot, two leader lines and a dot. The item's top-left corner is the
// origin of every layout coordinate; its right edge is where keyRight counts
// from. Positions 6 and 7 get lines and a dot but no hotspot.
Item {
    id: picture

    required property ButtonScreenModel model
    required property DeviceSession session
    signal hotspotDropped(int position, string keyCode)
    signal restoreRequested(int position)

    readonly property var box: model.pictureBox

    width: box.width
    height: box.height

    Image {
        objectName: "mousePicture"
        x: picture.box.pictureX
        y: picture.box.pictureY
        width: picture.box.pictureWidth
        height: picture.box.pictureHeight
        source: "../assets/products/mouse_v4821570.png"
        fillMode: Image.Stretch
        smooth: true
    }

    Repeater {
        model: picture.session ? picture.session.mouseLayout : []

        delegate: Item {
            id: button
            required property var modelData
            required property int index
            readonly property bool selected: picture.session.selKeyIndex === index
            readonly property color lineColor: selected ? "#FF5019" : "#d7dee3"
            readonly property bool hasHotspot: index !== 6 && index !== 7

            anchors.fill: parent
            z: hotspot.hovered || hotspot.activeFocus ? 1 : 0

            Rectangle {
                objectName: "line1_" + button.index
                x: button.modelData.line1Left
                y: button.modelData.line1Top
                width: button.modelData.line1Width
                height: 1
                color: button.lineColor
            }
            Rectangle {
                objectName: "line2_" + button.index
                x: button.modelData.line2Left
                y: button.modelData.line2Top
                width: button.modelData.line2Width
                height: 1
                rotation: button.modelData.line2Rotate
                color: button.lineColor
            }
            Rectangle {
                objectName: "dot_" + button.index
                x: button.modelData.keyDotLeft
                y: button.modelData.keyDotTop
                width: 12
                height: 12
                radius: 6
                color: button.lineColor
                border.width: 1
                border.color: "#f8f9fb"
            }

            ButtonHotspot {
                id: hotspot
                visible: button.hasHotspot
                enabled: button.hasHotspot
                position: button.index
                selected: button.selected
                restorable: picture.model.restorable[button.index] === true
                text: picture.model.buttonTexts[button.index] ?? ""
                accessibleName: picture.model.hotspotNames[button.index] ?? ""
                y: button.modelData.keyTop
                // Anchored by whichever side the layout gives; the text
                // widens the hotspot away from that side.
                x: button.modelData.keyLeft !== null && button.modelData.keyLeft !== undefined
                   ? button.modelData.keyLeft
                   : picture.width - button.modelData.keyRight - width
                onClicked: picture.model.selectButton(button.index)
                onDropped: keyCode => picture.hotspotDropped(button.index, keyCode)
                onRestoreRequested: picture.restoreRequested(button.index)
            }
        }
    }
}
