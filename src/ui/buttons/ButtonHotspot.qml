import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The labelled box of one mouse button on the picture: selects the button on
// click (or Enter/Space), takes a function dropped on it, and offers to
// restore the button's factory action while the pointer is over it (or it has
// the keyboard focus; Delete restores then).
ActionButton {
    id: hotspot

    required property int position
    required property bool selected
    // The record is off its factory action.
    required property bool restorable
    signal dropped(string keyCode)
    signal restoreRequested()

    objectName: "hotspot_" + position
    height: 40
    width: implicitWidth
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    leftPadding: 16
    rightPadding: 16

    Accessible.selected: selected
    Keys.onDeletePressed: {
        if (restorable)
            restoreRequested();
    }

    contentItem: Text {
        id: label
        objectName: "hotspotText"
        text: hotspot.text
        textFormat: Text.PlainText
        color: "white"
        font.family: "Microsoft YaHei"
        font.pixelSize: 14
        font.weight: hotspot.selected ? Font.Bold : Font.Normal
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideNone
        clip: true
        maximumLineCount: 1
        wrapMode: Text.NoWrap
    }

    background: Rectangle {
        radius: 8
        border.width: hotspot.visualFocus || dropArea.containsDrag ? 2 : 1
        border.color: hotspot.selected || hotspot.visualFocus || dropArea.containsDrag ? "#ff5019" : "#d7dee3"
        color: hotspot.selected ? Qt.rgba(221 / 255, 107 / 255, 32 / 255, 0.1) : "transparent"
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        keys: ["keyCode"]
        onDropped: drop => {
            // Drags from other programs carry the entry as data; drags
            // inside the window keep it on their source.
            let keyCode = drop.getDataAsString("keyCode");
            if (!keyCode && drop.source && drop.source.Drag.mimeData)
                keyCode = drop.source.Drag.mimeData["keyCode"] || "";
            drop.accept(Qt.CopyAction);
            hotspot.dropped(keyCode);
        }
    }

    // Open while the pointer is over the hotspot or the popover; a short
    // grace lets it cross from one to the other.
    readonly property bool wantsPopover: restorable && (hovered || popoverHover.hovered || activeFocus)
    onWantsPopoverChanged: {
        if (wantsPopover) {
            closeDelay.stop();
            popover.open();
        } else {
            closeDelay.restart();
        }
    }
    Timer {
        id: closeDelay
        interval: 150
        onTriggered: {
            if (!hotspot.wantsPopover)
                popover.close();
        }
    }

    Popup {
        id: popover
        objectName: "restorePopover_" + hotspot.position
        y: hotspot.height
        x: (hotspot.width - width) / 2
        width: 120
        padding: 6
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            color: "#2b2d31"
            radius: 6
            border.color: "#3a3d42"
        }

        contentItem: ActionButton {
            id: restoreButton
            objectName: "restoreDefaultButton"
            text: { I18n.revision; return I18n.plain("restoreDefault") }
            padding: 4
            leftPadding: 8
            rightPadding: 8
            focusPolicy: Qt.NoFocus
            HoverHandler { id: popoverHover }
            contentItem: Text {
                text: restoreButton.text
                textFormat: Text.PlainText
                color: "white"
                opacity: restoreButton.hovered ? 1 : 0.6
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }
            background: Rectangle {
                radius: 4
                color: restoreButton.hovered ? "#0066ee" : "transparent"
            }
            onClicked: {
                popover.close();
                hotspot.restoreRequested();
            }
        }
    }
}
