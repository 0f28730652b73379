import QtQuick

// Makes the item it sits in a source of functions for the hotspots: dragging
// that item carries a drag whose "keyCode" entry is the JSON text of
// { type, keyName, code1, code2, code3 }, with a small label following the
// pointer over the whole window. Put it straight inside any row (a handler,
// not an item, so plain clicks still reach the row):
//
//     KeyCodeDragSource { keyCode: JSON.stringify({ type: 112, keyName: name, code1: 0, code2: 0, code3: 1 }); label: name }
DragHandler {
    id: source

    // The JSON text the hotspot receives.
    property string keyCode
    // What the label under the pointer shows while dragging.
    property string label

    property Item ghost: null

    target: null

    // Above every other item of the window, also outside a clipped list.
    function windowRoot() {
        let item = source.parent;
        while (item && item.parent)
            item = item.parent;
        return item;
    }

    function moveGhost() {
        if (!ghost)
            return;
        const point = centroid.scenePosition;
        const local = ghost.parent.mapFromItem(null, point.x, point.y);
        ghost.x = local.x - ghost.width / 2;
        ghost.y = local.y - ghost.height / 2;
    }

    onActiveChanged: {
        if (active) {
            ghost = ghostComponent.createObject(windowRoot());
            moveGhost();
            ghost.Drag.active = true;
        } else if (ghost) {
            ghost.Drag.drop();
            ghost.Drag.active = false;
            ghost.destroy();
            ghost = null;
        }
    }
    onCentroidChanged: moveGhost()

    readonly property Component ghostComponent: Component {
        Rectangle {
            objectName: "keyCodeDragGhost"
            z: 1000000
            width: ghostText.implicitWidth + 24
            height: 32
            radius: 8
            color: "#FF5019"
            opacity: 0.85

            Drag.keys: ["keyCode"]
            Drag.mimeData: ({ "keyCode": source.keyCode })
            Drag.hotSpot.x: width / 2
            Drag.hotSpot.y: height / 2

            Text {
                id: ghostText
                anchors.centerIn: parent
                text: source.label
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
            }
        }
    }
}
