import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The small menu of a profile row: Rename, Export, Delete, Link to application. Pointing at the
// "more" control opens it; it stays while the pointer is over the control or
// the menu and closes when the pointer has left both. From the keyboard it
// opens on Enter or Space, the arrows move between items, Escape closes.
Popup {
    id: menu

    required property Item anchorItem
    property bool firstRow: false
    property bool iconHovered: false
    // Opened by pointing: closes again when the pointer leaves.
    property bool followsPointer: false

    signal renameRequested()
    signal exportRequested()
    signal deleteRequested()
    signal linkRequested()

    objectName: "profileRowMenu"
    parent: anchorItem
    x: -Math.round(width * 2 / 3)
    y: anchorItem.height - 15 + 6
    padding: 4
    topPadding: 4
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    function openFromPointer() {
        followsPointer = true;
        closeTimer.stop();
        open();
    }

    function openFromKeyboard() {
        followsPointer = false;
        open();
    }

    function pointerLeft() {
        if (followsPointer)
            closeTimer.restart();
    }

    // Crossing from the control to the menu takes a moment.
    Timer {
        id: closeTimer
        interval: 150
        onTriggered: {
            if (!menu.iconHovered && !menuHover.hovered)
                menu.close();
        }
    }

    onOpened: if (!followsPointer) (firstRow ? exportItem : renameItem).forceActiveFocus()

    background: Item {
        implicitWidth: 96
        // The pointer triangle at the top right.
        Canvas {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.bottom: box.top
            width: 12
            height: 6
            onPaint: {
                const ctx = getContext("2d");
                ctx.fillStyle = "#2d3748";
                ctx.beginPath();
                ctx.moveTo(0, height);
                ctx.lineTo(width / 2, 0);
                ctx.lineTo(width, height);
                ctx.closePath();
                ctx.fill();
            }
        }
        Rectangle {
            id: box
            anchors.fill: parent
            radius: 6
            color: "#2d3748"
        }
    }

    contentItem: Column {
        HoverHandler {
            id: menuHover
            onHoveredChanged: if (!hovered) menu.pointerLeft()
        }

        component MenuEntry: ActionMenuItem {
            id: entry
            width: 88
            height: 30
            activeFocusOnTab: true
            font.family: Theme.fontFamily
            font.pixelSize: 12
            contentItem: Text {
                text: entry.text
                font: entry.font
                color: "white"
                verticalAlignment: Text.AlignVCenter
                leftPadding: 8
                elide: Text.ElideRight
            }
            background: Rectangle {
                radius: 4
                color: entry.hovered && entry.enabled ? "#4a5568" : "transparent"
                border.width: entry.visualFocus ? 1 : 0
                border.color: Theme.primaryColor
            }
            opacity: enabled ? 1 : 0.4
            HoverHandler {
                enabled: !entry.enabled
                cursorShape: Qt.ForbiddenCursor
            }
        }

        MenuEntry {
            id: renameItem
            objectName: "menuRename"
            text: { I18n.revision; return I18n.plain("rename") }
            enabled: !menu.firstRow
            KeyNavigation.down: exportItem
            onTriggered: { menu.close(); menu.renameRequested(); }
        }
        MenuEntry {
            id: exportItem
            objectName: "menuExport"
            text: { I18n.revision; return I18n.plain("export") }
            KeyNavigation.up: renameItem.enabled ? renameItem : null
            KeyNavigation.down: deleteItem.enabled ? deleteItem : linkItem
            onTriggered: { menu.close(); menu.exportRequested(); }
        }
        MenuEntry {
            id: deleteItem
            objectName: "menuDelete"
            text: { I18n.revision; return I18n.plain("delete") }
            enabled: !menu.firstRow
            KeyNavigation.up: exportItem
            KeyNavigation.down: linkItem
            onTriggered: { menu.close(); menu.deleteRequested(); }
        }
        MenuEntry {
            id: linkItem
            objectName: "menuLink"
            width: 150
            text: { I18n.revision; return I18n.plain("linkToApplication") }
            KeyNavigation.up: deleteItem.enabled ? deleteItem : exportItem
            onTriggered: { menu.close(); menu.linkRequested(); }
        }
    }
}
