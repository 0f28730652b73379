import QtQuick
import Pelmar

// The settings page header: back arrow and "My device" on the left (one
// clickable area), the logo on the right, a thin line underneath.
Rectangle {
    id: header

    objectName: "settingsHeader"
    signal backRequested()

    implicitHeight: 60
    color: "#211a31"

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: "#aaaaaa"
    }

    Row {
        id: backArea
        objectName: "backControl"
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        // Reached with Tab and pressed with Enter or Space like a button, and
        // a screen reader reads and presses it as one.
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: headerTitle.text
        Accessible.focusable: true
        // Not while a view or dialog covers the page (it is disabled then).
        Accessible.onPressAction: if (backArea.enabled) header.backRequested()
        Keys.onReturnPressed: header.backRequested()
        Keys.onEnterPressed: header.backRequested()
        Keys.onSpacePressed: header.backRequested()

        Image {
            source: "../assets/svgs/arrow-left.svg"
            sourceSize: Qt.size(24, 24)
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: headerTitle
            objectName: "headerTitle"
            font.underline: backArea.activeFocus
            text: { I18n.revision; return I18n.plain("myEquipment") }
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }

        TapHandler {
            onTapped: header.backRequested()
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    Image {
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        height: 40
        fillMode: Image.PreserveAspectFit
        source: "../assets/logo.png"
    }
}
