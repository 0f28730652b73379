import QtQuick
import QtQuick.Layouts
import Pelmar

// A card of the performance panel: title, description (the line stays when
// empty) and, 32 below, the card's controls.
Rectangle {
    id: card

    property string title
    property string description
    default property alias content: body.data

    color: "#2b2d31"
    radius: 12
    implicitHeight: column.implicitHeight + 48
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        Text {
            objectName: "cardTitle"
            Layout.fillWidth: true
            text: card.title
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: card.description
            textFormat: Text.PlainText
            color: "white"
            opacity: 0.7
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.Wrap
            // An empty description keeps its line.
            Layout.minimumHeight: fontMetrics.height
            FontMetrics {
                id: fontMetrics
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            Layout.topMargin: 32
            spacing: 0
        }
    }
}
