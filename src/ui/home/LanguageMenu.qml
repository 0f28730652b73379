import QtQuick
import Pelmar

// The language switch of the home screen header. Both names are shown as
// written, in every language. Plain items, like the primary button: the
// header is in the first frame. A click, Space or a screen reader's press
// opens the menu; Tab reaches it.
Item {
    id: control

    objectName: "languageMenuButton"
    width: 120
    height: 40

    readonly property var languages: [
        { code: "zh_CN", label: "简体中文" },
        { code: "en_US", label: "English" }
    ]
    readonly property string text: I18n.lang === "zh_CN" ? "简体中文" : "English"
    readonly property bool hovered: hover.hovered

    function openMenu() {
        if (!menuLoader.item)
            menuLoader.setSource("LanguageMenuPopup.qml", { languages: control.languages, y: control.height + 4 });
        menuLoader.item.open();
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: control.openMenu()
    Keys.onSpacePressed: control.openMenu()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: control.hovered ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(1, 1, 1, 0.08)
        border.color: control.activeFocus ? Theme.orange500 : Qt.rgba(1, 1, 1, 0.24)
    }

    Row {
        x: 6
        y: 6
        width: parent.width - 12
        height: parent.height - 12
        spacing: 6
        Text {
            text: control.text
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - chevron.width - 6
            elide: Text.ElideRight
        }
        Image {
            id: chevron
            source: "../assets/svgs/chevron-down.svg"
            sourceSize: Qt.size(16, 16)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: control.openMenu()
    }

    Loader {
        id: menuLoader
    }
}
