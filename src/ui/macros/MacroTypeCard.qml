import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import Pelmar

// One play mode on the type page: its icon in a box, its title and its
// explanation. A click, Enter or Space chooses it.
ActionButton {
    id: card

    required property int macroType
    required property string titleKey
    required property string tipKey
    // Types 2 and 0 keep their explanations to a narrow centred column.
    readonly property bool narrowTip: macroType === 2 || macroType === 0
    readonly property bool lit: hovered || visualFocus

    objectName: "macroTypeCard_" + macroType
    text: { I18n.revision; return I18n.plain(titleKey) }
    Accessible.description: { I18n.revision; return I18n.plain(tipKey) }

    implicitWidth: Math.max(iconBox.width, tipText.width, titleText.implicitWidth)
    implicitHeight: column.implicitHeight

    contentItem: Item {}
    background: Item {}

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12

        Rectangle {
            id: iconBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: 42 * 2 + 32
            height: width
            radius: 12
            color: card.lit ? Qt.rgba(55 / 255, 65 / 255, 81 / 255, 0.7) : "#211a31"
            border.width: card.lit ? 2 : 1
            border.color: card.lit ? "#0066FF" : Qt.rgba(1, 1, 1, 0.3)

            IconImage {
                anchors.centerIn: parent
                source: "../assets/svgs/macroview_type_" + card.macroType + ".svg"
                sourceSize.width: 32
                sourceSize.height: 32
                color: card.lit ? "#0066FF" : "white"
            }
        }

        Text {
            id: titleText
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.text
            textFormat: Text.PlainText
            color: "#dddddd"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
        }

        Text {
            id: tipText
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.narrowTip ? 234 : Math.min(implicitWidth, 300)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.Accessible.description
            textFormat: Text.PlainText
            color: "#eeeeee"
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
