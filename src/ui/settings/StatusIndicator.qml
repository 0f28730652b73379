import QtQuick
import Pelmar

// A 24×24 icon followed by its text: one indicator of the status area.
// `indication` is { icon, textKey, values } with the icon's address under the
// interface's image folder.
Row {
    id: indicator

    required property var indication
    readonly property string iconAddress: indication.icon
    readonly property string text: { I18n.revision; return I18n.plain(indication.textKey, indication.values) }

    Image {
        objectName: "indicatorIcon"
        source: "../assets" + indicator.indication.icon
        sourceSize: Qt.size(24, 24)
        width: 24
        height: 24
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "indicatorText"
        text: indicator.text
        textFormat: Text.PlainText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.Medium
        anchors.verticalCenter: parent.verticalCenter
    }
}
