import QtQuick
import QtQuick.Controls.impl
import Pelmar

// The views' notices: at the top of the window for 2 seconds each, a box as
// wide as its text with a check symbol.
Item {
    id: notices

    objectName: "macroViewNotices"
    readonly property int durationMs: 2000
    readonly property alias count: entries.count

    function show(text) {
        entries.append({ text: text });
    }

    ListModel { id: entries }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 16
        spacing: 8

        Repeater {
            model: entries
            delegate: Rectangle {
                id: box
                required property string text
                required property int index
                objectName: "macroViewNotice"
                anchors.horizontalCenter: parent.horizontalCenter
                width: content.implicitWidth + 24
                height: content.implicitHeight + 16
                radius: 4
                color: "white"
                border.width: 1
                border.color: "#330066FF"
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text

                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 8
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: "../assets/svgs/macroview_check.svg"
                        sourceSize.width: 16
                        sourceSize.height: 16
                        color: "#0066FF"
                    }
                    Text {
                        objectName: "macroViewNoticeText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: box.text
                        textFormat: Text.PlainText
                        color: "#1a202c"
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                }

                Timer {
                    running: true
                    interval: notices.durationMs
                    onTriggered: entries.remove(box.index)
                }
            }
        }
    }
}
