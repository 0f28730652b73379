import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The language menu's list, made on the first click of its button: the home
// screen's first frame does not wait for the menu, nor for the controls it is
// built from.
Menu {
    id: menu
    required property var languages

    objectName: "languageMenu"
    width: 120

    background: Rectangle {
        implicitWidth: 120
        radius: 6
        color: "#2d3748"
        border.color: "#4a5568"
    }

    Repeater {
        model: menu.languages
        delegate: ActionMenuItem {
            required property var modelData
            objectName: "language_" + modelData.code
            width: 120
            text: modelData.label
            checked: I18n.lang === modelData.code
            Accessible.checkable: true
            Accessible.checked: checked
            onTriggered: I18n.changeLanguage(modelData.code)
            contentItem: Text {
                leftPadding: 22
                text: parent.text
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                verticalAlignment: Text.AlignVCenter
            }
            indicator: Rectangle {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: Theme.accent
                visible: parent.checked
            }
            background: Rectangle {
                color: parent.highlighted ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
            }
        }
    }
}
