import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// One profile of the list: its name (clicked or Enter/Space: activate) and
// the "more" control with the row's menu. The active profile has the accent
// bar, background and bold accent text. A plain item, not a focus scope: a
// scope sends the focus Shift+Tab gives it on to the child that last had it,
// so walking back from the tab bar never stopped on a row.
Item {
    id: row

    property int position: 0
    property string name
    property bool active: false
    property bool busy: false

    signal activated()
    signal stepRequested(int step)
    signal renameRequested()
    signal exportRequested()
    signal deleteRequested()

    readonly property bool moreHasFocus: more.activeFocus

    // The keyboard focus, on the row itself or on its "more" control.
    function takeFocus(onMore) {
        (onMore ? more : row).forceActiveFocus(Qt.TabFocusReason);
    }

    objectName: "profileRow_" + position
    height: 64
    activeFocusOnTab: true

    Accessible.role: Accessible.ListItem
    Accessible.name: name + (busy ? " loading..." : "")
    Accessible.selected: active
    Accessible.focusable: true
    Accessible.onPressAction: row.activated()

    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()
    Keys.onSpacePressed: row.activated()
    Keys.onUpPressed: row.stepRequested(-1)
    Keys.onDownPressed: row.stepRequested(1)
    Keys.onRightPressed: more.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: row.active ? "#2b2d31" : (rowHover.hovered ? "#3a3d44" : "transparent")
    }
    Rectangle {
        objectName: "activeBar"
        width: 4
        height: parent.height
        color: Theme.accent
        visible: row.active
    }
    // The keyboard focus ring.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        color: "transparent"
        border.width: 2
        border.color: Theme.primaryColor
        visible: row.activeFocus
    }

    HoverHandler {
        id: rowHover
    }

    Row {
        id: nameLine
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.right: more.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            id: nameText
            objectName: "profileName"
            width: Math.min(implicitWidth, nameLine.width - (loadingText.visible ? loadingText.implicitWidth + 4 : 0))
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.active ? Theme.accent : "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: row.active
            opacity: row.busy ? 0.5 : 1
        }
        Text {
            id: loadingText
            objectName: "profileLoading"
            visible: row.busy
            text: "loading..."
            color: row.active ? Theme.accent : "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }

    MouseArea {
        objectName: "profileNameArea"
        anchors.left: parent.left
        anchors.right: more.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }

    ActionButton {
        id: more
        objectName: "profileMore"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        accessibleName: { I18n.revision; return I18n.plain("a11yProfileActions", { name: row.name }) }
        Keys.onLeftPressed: row.forceActiveFocus()
        onClicked: menu.openFromKeyboard()

        HoverHandler {
            id: moreHover
            onHoveredChanged: {
                if (hovered)
                    menu.openFromPointer();
                else
                    menu.pointerLeft();
            }
        }

        contentItem: Row {
            spacing: 3
            Repeater {
                model: 3
                Rectangle {
                    width: 4
                    height: 4
                    radius: 2
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        background: Rectangle {
            radius: 4
            color: "transparent"
            border.width: more.visualFocus ? 2 : 0
            border.color: Theme.primaryColor
        }
    }

    ProfileRowMenu {
        id: menu
        anchorItem: more
        firstRow: row.position === 0
        iconHovered: moreHover.hovered
        onRenameRequested: row.renameRequested()
        onExportRequested: row.exportRequested()
        onDeleteRequested: row.deleteRequested()
    }
}
