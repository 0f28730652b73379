import QtQuick
import Pelmar

// Shown for the address "/404". Fixed texts in every language; follows the
// system's light or dark preference, unlike the rest of the interface.
Rectangle {
    id: page

    objectName: "notFoundPage"
    required property Router router
    readonly property string title: "404: This page could not be found."

    SystemPalette { id: system }
    readonly property bool systemPrefersDark: system.window.hslLightness < 0.5

    color: systemPrefersDark ? "black" : "white"

    Row {
        anchors.centerIn: parent
        spacing: 20

        Text {
            objectName: "notFoundHeading"
            text: "404"
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Medium
            color: page.systemPrefersDark ? "white" : "black"
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            width: 1
            height: 49
            color: page.systemPrefersDark ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.3)
        }
        Text {
            objectName: "notFoundLine"
            text: "This page could not be found."
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: page.systemPrefersDark ? "white" : "black"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
