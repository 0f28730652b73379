import QtQuick
import QtQuick.Layouts
import Pelmar

// One row of the maintenance column: a bold title with a line under it on
// the left, and at the right an action or a value.
Rectangle {
    id: row

    property string title
    property string tip
    // Values shown at the right end of the title and tip lines, if any.
    property string valueText
    property string tipValueText
    default property alias action: actionArea.data

    width: parent ? parent.width : 0
    height: 100
    radius: 12
    color: "#211a31"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 16

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4

            Item {
                width: parent.width
                height: titleText.implicitHeight
                Text {
                    id: titleText
                    objectName: "rowTitle"
                    width: parent.width - titleValue.implicitWidth - 8
                    text: row.title
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    id: titleValue
                    objectName: "rowTitleValue"
                    anchors.right: parent.right
                    text: row.valueText
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.title + " " + text
                    visible: text.length > 0
                }
            }
            Item {
                width: parent.width
                height: tipText.implicitHeight
                visible: row.tip.length > 0
                Text {
                    id: tipText
                    objectName: "rowTip"
                    width: parent.width - tipValue.implicitWidth - 8
                    text: row.tip
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    id: tipValue
                    objectName: "rowTipValue"
                    anchors.right: parent.right
                    text: row.tipValueText
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.tip + " " + text
                    visible: text.length > 0
                }
            }
        }

        Item {
            id: actionArea
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
