import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The language switch of the home screen header. Both names are shown as
// written, in every language.
Button {
    id: control

    objectName: "languageMenuButton"
    width: 120
    height: 40
    hoverEnabled: true

    readonly property var languages: [
        { code: "zh_CN", label: "简体中文" },
        { code: "en_US", label: "English" }
    ]

    text: I18n.lang === "zh_CN" ? "简体中文" : "English"
    onClicked: {
        menuLoader.active = true;
        menuLoader.item.open();
    }

    contentItem: Row {
        spacing: 6
        Text {
            text: control.text
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            anchors.verticalCenter: parent.verticalCenter
            width: control.availableWidth - chevron.width - 6
            elide: Text.ElideRight
        }
        Image {
            id: chevron
            source: "../assets/svgs/chevron-down.svg"
            sourceSize: Qt.size(16, 16)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: 6
        color: control.hovered ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.08)
        border.color: Qt.rgba(1, 1, 1, 0.24)
    }

    // Made on the first click: the home screen's first frame does not wait
    // for a menu that may never be opened.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: Component {
            Menu {
                id: menu
                objectName: "languageMenu"
                y: control.height + 4
                width: 120

                background: Rectangle {
                    implicitWidth: 120
                    radius: 6
                    color: "#2d3748"
                    border.color: "#4a5568"
                }

                Repeater {
                    model: control.languages
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "language_" + modelData.code
                        width: 120
                        text: modelData.label
                        checkable: true
                        checked: I18n.lang === modelData.code
                        autoExclusive: true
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
        }
    }
}
