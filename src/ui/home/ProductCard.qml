import QtQuick
import Pelmar

// One granted mouse on the home screen: its name (or "未知设备") and the
// product picture. It rises a little under the pointer or with the keyboard
// focus; a click, Enter or Space, or a screen reader's press opens it.
Item {
    id: card

    required property string address
    required property string productName
    readonly property string shownName: productName.length > 0 ? productName : "未知设备"
    readonly property bool lifted: hover.hovered || activeFocus
    signal opened()

    objectName: "productCard_" + address
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: shownName
    Accessible.focusable: true
    Accessible.onPressAction: card.opened()
    Keys.onReturnPressed: card.opened()
    Keys.onEnterPressed: card.opened()
    Keys.onSpacePressed: card.opened()
    width: 240 + 2 * 16
    height: body.height + 2 * 16

    Rectangle {
        id: shadow
        x: body.x + 1
        y: body.y + 2
        width: body.width
        height: body.height
        radius: body.radius
        color: Qt.rgba(0, 0, 0, 0.25)
    }

    Rectangle {
        id: body
        objectName: "cardBody"
        x: 16
        y: 16 - (card.lifted ? 5 : 0)
        width: 240
        height: content.implicitHeight + 2 * 24
        radius: 8
        color: card.lifted ? Qt.rgba(75 / 255, 85 / 255, 99 / 255, 0.3) : Qt.rgba(1, 1, 1, 0.16)

        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        // Inner glow under the pointer: #82d4ff blurred 16 px inwards from the
        // edge, drawn as 2 px bands whose strength follows the blur's falloff
        // (half strength at the edge, nearly none 16 px in). Plain rectangles
        // look the same under the GPU and the software scene graph.
        Item {
            objectName: "cardGlow"
            anchors.fill: parent
            visible: card.lifted

            Repeater {
                model: [0.45, 0.35, 0.27, 0.19, 0.13, 0.085, 0.052, 0.03]
                delegate: Rectangle {
                    required property int index
                    required property real modelData
                    anchors.fill: parent
                    anchors.margins: 2 * index
                    radius: Math.max(0, body.radius - 2 * index)
                    color: "transparent"
                    border.width: 2
                    border.color: Qt.rgba(0x82 / 255, 0xd4 / 255, 1, modelData)
                }
            }
        }

        Column {
            id: content
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16

            Text {
                objectName: "cardName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: card.shownName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: card.lifted ? Qt.rgba(249 / 255, 250 / 255, 251 / 255, 1)
                                     : Qt.rgba(245 / 255, 245 / 255, 244 / 255, 1)
                font.family: Theme.fontFamily
                font.pixelSize: 20
            }

            Image {
                objectName: "cardPicture"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160
                height: 160
                fillMode: Image.PreserveAspectFit
                // Drawn at the shown size and at twice that: decoding the large
                // picture and scaling it down cost the home screen's first frame
                // more than all its other images together.
                source: Screen.devicePixelRatio > 1 ? "../assets/products/mouse_v4821570_320.png"
                                                    : "../assets/products/mouse_v4821570_160.png"
                // Decoded at the size it is shown in device pixels: Qt does
                // not apply the screen's scale to sourceSize itself.
                sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
                Accessible.name: "设备图片"
            }
        }

        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: card.opened()
        }
    }
}
