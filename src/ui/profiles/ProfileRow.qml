import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// One profile of the list: its name (clicked or Enter/Space: activate) and
// the "more" control with the row's menu; under the name, the applications it
// is linked to, each with its remove control. The active profile has the accent
// bar, background and bold accent text. A plain item, not a focus scope: a
// scope sends the focus Shift+Tab gives it on to the child that last had it,
// so walking back from the tab bar never stopped on a row.
Item {
    id: row

    property int position: 0
    property string name
    property bool active: false
    property bool busy: false
    property var links: []

    signal activated()
    signal stepRequested(int step)
    signal renameRequested()
    signal exportRequested()
    signal deleteRequested()
    signal linkRequested()
    signal unlinkRequested(string application)

    readonly property bool moreHasFocus: more.activeFocus

    // The keyboard focus, on the row itself or on its "more" control.
    function takeFocus(onMore) {
        (onMore ? more : row).forceActiveFocus(Qt.TabFocusReason);
    }

    objectName: "profileRow_" + position
    height: 64 + (links.length > 0 ? linkFlow.height + 8 : 0)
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
        anchors.verticalCenter: parent.top
        anchors.verticalCenterOffset: 32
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
        height: 64
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }

    ActionButton {
        id: more
        objectName: "profileMore"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.top
        anchors.verticalCenterOffset: 32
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

    Flow {
        id: linkFlow
        objectName: "profileLinks"
        visible: row.links.length > 0
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 52
        spacing: 6

        Repeater {
            model: row.links
            delegate: Rectangle {
                id: chip
                required property string modelData
                required property int index
                objectName: "profileLink_" + index
                width: chipLabel.implicitWidth + removeLink.width + 14
                height: 22
                radius: 11
                color: "#1A202C"
                Accessible.role: Accessible.StaticText
                Accessible.name: chipLabel.text

                Text {
                    id: chipLabel
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, linkFlow.width - 50)
                    text: chip.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: "#CBD5E0"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
                ActionButton {
                    id: removeLink
                    objectName: "removeLink_" + chip.index
                    anchors.right: parent.right
                    anchors.rightMargin: 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    activeFocusOnTab: true
                    accessibleName: { I18n.revision; return I18n.plain("a11yRemoveLink", { app: chip.modelData }) }
                    onClicked: row.unlinkRequested(chip.modelData)
                    contentItem: Text {
                        text: "\u2715"
                        color: "white"
                        font.pixelSize: 10
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 9
                        color: removeLink.hovered ? Qt.rgba(1, 1, 1, 0.15) : "transparent"
                        border.width: removeLink.visualFocus ? 2 : 0
                        border.color: Theme.primaryColor
                    }
                }
            }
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
        onLinkRequested: row.linkRequested()
    }
}
