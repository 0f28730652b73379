import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// One action of the macro editor's list: a key event, a delay or a
// mouse-button event, with its press/release arrows and, under the pointer or
// with the focus, the insert and remove controls. Drag it by 5 pixels or more
// onto another action to move it there.
FocusScope {
    id: item

    required property int index
    required property string actionId
    required property int kind
    required property string webCode
    required property bool pressed
    required property int delay
    required property string label
    required property MacroEditorModel editorModel
    required property Item actionFlow
    // Gives the focus to the action at a row, after the list has changed.
    property var focusRow: null

    readonly property int row: index
    readonly property bool isKey: kind === 1
    readonly property bool isDelay: kind === 2
    readonly property bool isMouseButton: kind === 3
    // Waiting for a key or a mouse button: unchosen ones wait from the start.
    property bool choosing: false
    readonly property bool waiting: !isDelay && (webCode === "" || choosing)
    property bool editingDelay: isDelay && delay === 0
    readonly property bool showControls: hover.hovered || plusBefore.hovered || plusAfter.hovered
                                         || removeButton.hovered || item.activeFocus || insertMenu.visible
    readonly property var buttonKeys: ["leftButton", "middleButton", "rightButton", "backward", "forward"]

    objectName: "macroAction_" + index
    width: box.width
    height: 100
    // Above its neighbours while dragged or showing its controls, which reach
    // into the gaps between the actions.
    z: boxArea.dragging ? 10 : showControls ? 5 : 0
    activeFocusOnTab: true

    Accessible.role: Accessible.ListItem
    Accessible.name: {
        I18n.revision;
        if (isDelay)
            return I18n.plain("a11yMacroDelay", { ms: delay });
        if (isKey) {
            if (webCode === "")
                return I18n.plain("a11yMacroKeyUnset");
            const key = label !== "" ? label : I18n.plain("a11yMacroUnknownKey") + " " + webCode;
            return I18n.plain(pressed ? "a11yMacroKeyPress" : "a11yMacroKeyRelease", { key: key });
        }
        if (webCode === "")
            return I18n.plain("a11yMacroMouseUnset");
        const button = I18n.plain(buttonKeys[Number(webCode)] || "leftButton");
        return I18n.plain(pressed ? "a11yMacroMousePress" : "a11yMacroMouseRelease", { button: button });
    }
    Accessible.description: { I18n.revision; return I18n.plain("a11yMacroItemHelp") }
    Accessible.focusable: true
    Accessible.onPressAction: if (enabled) activate()

    function activate() {
        if (isDelay)
            startEditingDelay();
        else
            choosing = true;
        item.forceActiveFocus();
    }

    function startEditingDelay() {
        delayField.text = delay === 0 ? "" : String(delay);
        editingDelay = true;
        delayField.forceActiveFocus();
        delayField.selectAll();
    }

    function finishEditingDelay() {
        if (!editingDelay)
            return;
        editingDelay = false;
        editorModel.setDelayText(index, delayField.text);
    }

    function moveBy(step) {
        const to = index + step;
        if (to < 0 || to >= editorModel.count)
            return;
        editorModel.moveAction(index, to);
        if (focusRow)
            Qt.callLater(focusRow, to);
    }

    function openInsertMenu(after, anchor) {
        insertMenu.after = after;
        insertMenu.popup(anchor, 0, anchor.height + 2);
    }

    onActiveFocusChanged: {
        if (!activeFocus) {
            choosing = false;
            if (editingDelay && delay !== 0)
                finishEditingDelay();
        }
    }

    // Keys that would otherwise be shortcuts (Escape goes back) belong to
    // the action while it waits for a key.
    Keys.onShortcutOverride: event => { event.accepted = isKey && waiting }
    Keys.onPressed: event => {
        if (editingDelay)
            return;
        if (isKey && waiting) {
            if (event.isAutoRepeat) {
                event.accepted = true;
                return;
            }
            editorModel.setKeyCode(index, editorModel.keyCodeOf(event.key, event.nativeScanCode));
            choosing = false;
            event.accepted = true;
            return;
        }
        if (isMouseButton && waiting && event.key >= Qt.Key_0 && event.key <= Qt.Key_4) {
            editorModel.setMouseButton(index, event.key - Qt.Key_0);
            choosing = false;
            event.accepted = true;
            return;
        }
        event.accepted = true;
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            activate();
            break;
        case Qt.Key_Delete:
        case Qt.Key_Backspace:
            editorModel.removeAction(index);
            if (focusRow)
                Qt.callLater(focusRow, Math.min(index, editorModel.count - 1));
            break;
        case Qt.Key_Up:
        case Qt.Key_Down:
            editorModel.togglePress(index);
            break;
        case Qt.Key_Left:
        case Qt.Key_Right:
            if (event.modifiers & Qt.ControlModifier)
                moveBy(event.key === Qt.Key_Left ? -1 : 1);
            else
                event.accepted = false;
            break;
        case Qt.Key_Plus:
        case Qt.Key_Insert:
            openInsertMenu(true, plusAfter);
            break;
        default:
            event.accepted = false;
        }
    }

    HoverHandler { id: hover }

    Item {
        id: content
        width: parent.width
        height: parent.height
        opacity: boxArea.dragging ? 0.7 : 1
        transform: Translate { x: boxArea.dragX; y: boxArea.dragY }

        Image {
            objectName: "upArrow"
            visible: !item.isDelay
            anchors.horizontalCenter: parent.horizontalCenter
            y: 2
            width: 16
            height: 16
            sourceSize: Qt.size(16, 16)
            source: item.pressed ? "../assets/svgs/arrow_up.svg" : "../assets/svgs/arrow_up_fill.svg"
            Accessible.role: Accessible.Button
            Accessible.name: { I18n.revision; return I18n.plain("a11yMacroTogglePress") }
            Accessible.onPressAction: if (item.enabled) item.editorModel.togglePress(item.index)
            MouseArea {
                anchors.fill: parent
                anchors.margins: -3
                cursorShape: Qt.PointingHandCursor
                onClicked: item.editorModel.togglePress(item.index)
            }
        }

        Rectangle {
            id: box
            objectName: "actionBox"
            y: 22
            height: 56
            width: item.isKey ? Math.max(64, keyText.implicitWidth + 24)
                 : item.isDelay ? delayRow.implicitWidth + 32
                 : pictogram.width + 8
            radius: 8
            color: item.isMouseButton ? "transparent" : "#2b2d31"
            border.width: item.waiting ? 2 : (item.isMouseButton ? 0 : 1)
            border.color: item.waiting || hover.hovered ? "#0066FF"
                        : item.isDelay ? "white" : Qt.rgba(209 / 255, 213 / 255, 219 / 255, 1)

            Text {
                id: keyText
                visible: item.isKey
                anchors.centerIn: parent
                text: item.label
                color: "white"
                font.pixelSize: 14
                font.bold: true
            }

            Row {
                id: delayRow
                visible: item.isDelay
                anchors.centerIn: parent
                spacing: 6
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    sourceSize: Qt.size(16, 16)
                    source: "../assets/svgs/clock.svg"
                }
                Text {
                    visible: !item.editingDelay
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.delay + "ms"
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                TextField {
                    id: delayField
                    objectName: "delayField"
                    visible: item.editingDelay
                    anchors.verticalCenter: parent.verticalCenter
                    width: 48
                    padding: 2
                    color: "#0066FF"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    selectByMouse: true
                    background: Rectangle { color: "transparent"; border.width: 1; border.color: "#0066FF"; radius: 4 }
                    Accessible.name: { I18n.revision; return I18n.plain("a11yMacroDelayField") }
                    // Only the leading integer of what is typed is kept.
                    onTextEdited: {
                        const value = item.editorModel.leadingInteger(text);
                        const kept = value === 0 ? "" : String(value);
                        if (kept !== text)
                            text = kept;
                    }
                    // Handled here: the field would pass Enter on to the action,
                    // which would open it again.
                    Keys.onReturnPressed: commit()
                    Keys.onEnterPressed: commit()
                    function commit() {
                        item.finishEditingDelay();
                        item.forceActiveFocus();
                    }
                    Keys.onShortcutOverride: event => { event.accepted = event.key === Qt.Key_Escape }
                    Keys.onEscapePressed: commit()
                    onActiveFocusChanged: {
                        if (!activeFocus && item.editingDelay && !item.activeFocus)
                            item.finishEditingDelay();
                    }
                }
            }

            MousePictogram {
                id: pictogram
                visible: item.isMouseButton
                anchors.centerIn: parent
                button: item.webCode === "" ? -1 : Number(item.webCode)
            }

            MouseArea {
                id: boxArea

                property point start
                property bool dragging: false
                property bool choseButton: false
                property real dragX: 0
                property real dragY: 0

                anchors.fill: parent
                enabled: !item.editingDelay
                acceptedButtons: item.isMouseButton ? Qt.AllButtons : Qt.LeftButton
                preventStealing: true
                cursorShape: Qt.PointingHandCursor

                onPressed: mouse => {
                    choseButton = false;
                    if (item.isMouseButton && item.waiting) {
                        const numbers = { [Qt.LeftButton]: 0, [Qt.MiddleButton]: 1, [Qt.RightButton]: 2,
                                          [Qt.BackButton]: 3, [Qt.ForwardButton]: 4 };
                        if (numbers[mouse.button] !== undefined) {
                            item.editorModel.setMouseButton(item.index, numbers[mouse.button]);
                            item.choosing = false;
                            choseButton = true;
                        }
                        return;
                    }
                    start = mapToItem(item.actionFlow, mouse.x, mouse.y);
                }
                onPositionChanged: mouse => {
                    if (choseButton || !(mouse.buttons & Qt.LeftButton))
                        return;
                    const at = mapToItem(item.actionFlow, mouse.x, mouse.y);
                    if (!dragging && Math.hypot(at.x - start.x, at.y - start.y) >= 5)
                        dragging = true;
                    if (dragging) {
                        dragX = at.x - start.x;
                        dragY = at.y - start.y;
                    }
                }
                onReleased: mouse => {
                    if (choseButton)
                        return;
                    if (dragging) {
                        const at = mapToItem(item.actionFlow, mouse.x, mouse.y);
                        dragging = false;
                        dragX = 0;
                        dragY = 0;
                        const target = item.actionFlow.childAt(at.x, at.y);
                        if (target && target !== item && target.row !== undefined)
                            item.editorModel.moveAction(item.index, target.row);
                        return;
                    }
                    if (mouse.button === Qt.LeftButton)
                        item.activate();
                }
                onCanceled: {
                    dragging = false;
                    dragX = 0;
                    dragY = 0;
                }
            }
        }

        Image {
            objectName: "downArrow"
            visible: !item.isDelay
            anchors.horizontalCenter: parent.horizontalCenter
            y: 82
            width: 16
            height: 16
            sourceSize: Qt.size(16, 16)
            source: item.pressed ? "../assets/svgs/arrow_down_fill.svg" : "../assets/svgs/arrow_down.svg"
            Accessible.role: Accessible.Button
            Accessible.name: { I18n.revision; return I18n.plain("a11yMacroTogglePress") }
            Accessible.onPressAction: if (item.enabled) item.editorModel.togglePress(item.index)
            MouseArea {
                anchors.fill: parent
                anchors.margins: -3
                cursorShape: Qt.PointingHandCursor
                onClicked: item.editorModel.togglePress(item.index)
            }
        }

        // Focus ring for the keyboard.
        Rectangle {
            visible: item.activeFocus && !item.waiting
            x: box.x - 3
            y: box.y - 3
            width: box.width + 6
            height: box.height + 6
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: Theme.primaryHover
        }

        MacroInsertButton {
            id: plusBefore
            objectName: "insertBefore"
            visible: item.showControls && !boxArea.dragging
            x: -width / 2
            y: box.y + (box.height - height) / 2
            turned: insertMenu.visible && !insertMenu.after
            accessibleName: { I18n.revision; return I18n.plain("a11yMacroInsertBefore") }
            onClicked: item.openInsertMenu(false, plusBefore)
        }
        MacroInsertButton {
            id: plusAfter
            objectName: "insertAfter"
            visible: item.showControls && !boxArea.dragging
            x: item.width - width / 2
            y: box.y + (box.height - height) / 2
            turned: insertMenu.visible && insertMenu.after
            accessibleName: { I18n.revision; return I18n.plain("a11yMacroInsertAfter") }
            onClicked: item.openInsertMenu(true, plusAfter)
        }
        ActionButton {
            id: removeButton
            objectName: "removeAction"
            visible: item.showControls && !boxArea.dragging
            x: item.width - width / 2 - 2
            y: box.y - height / 2 + 2
            width: 16
            height: 16
            focusPolicy: Qt.NoFocus
            accessibleName: { I18n.revision; return I18n.plain("a11yMacroRemove") }
            onClicked: item.editorModel.removeAction(item.index)
            background: Rectangle { radius: 8; color: Qt.rgba(220 / 255, 38 / 255, 38 / 255, 1) }
            contentItem: Item {
                Rectangle { anchors.centerIn: parent; width: 8; height: 1.5; color: "white"; rotation: 45 }
                Rectangle { anchors.centerIn: parent; width: 8; height: 1.5; color: "white"; rotation: -45 }
            }
        }
    }

    Menu {
        id: insertMenu
        property bool after: true

        MenuItem {
            objectName: "insertMouseButton"
            text: { I18n.revision; return I18n.plain("insertMouseButton") }
            onTriggered: item.editorModel.insertAction(item.index, 3, insertMenu.after)
        }
        MenuItem {
            objectName: "insertKeyboardKeys"
            text: { I18n.revision; return I18n.plain("insertKeyboardKeys") }
            onTriggered: item.editorModel.insertAction(item.index, 1, insertMenu.after)
        }
        MenuItem {
            objectName: "insertDelayTime"
            text: { I18n.revision; return I18n.plain("insertDelayTime") }
            onTriggered: item.editorModel.insertAction(item.index, 2, insertMenu.after)
        }
    }
}
