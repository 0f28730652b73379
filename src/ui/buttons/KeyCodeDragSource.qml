import QtQuick
import QtQuick.Controls.Basic

// Makes the item it fills a source of functions for the hotspots: dragging
// it carries a drag whose "keyCode" entry is the JSON text of
// { type, keyName, code1, code2, code3 }, with a small label following the
// pointer over the whole window. Put it inside any row:
//
//     KeyCodeDragSource { anchors.fill: parent; keyCode: ...; label: ... }
//
// A plain click still reaches the row; a drag starts past the usual distance.
Item {
    id: source

    // The JSON text the hotspot receives.
    property string keyCode
    // What the label under the pointer shows while dragging.
    property string label
    readonly property bool dragging: handler.active

    DragHandler {
        id: handler
        target: null
        onActiveChanged: {
            if (active) {
                ghost.moveTo(centroid.scenePosition);
                ghost.Drag.active = true;
            } else {
                ghost.Drag.drop();
                ghost.Drag.active = false;
            }
        }
        onCentroidChanged: {
            if (active)
                ghost.moveTo(centroid.scenePosition);
        }
    }

    Rectangle {
        id: ghost
        objectName: "keyCodeDragGhost"
        // Above every page item, also outside the panel's clipped list.
        parent: source.Overlay.overlay
        visible: source.dragging
        width: ghostText.implicitWidth + 24
        height: 32
        radius: 8
        color: "#FF5019"
        opacity: 0.85

        Drag.keys: ["keyCode"]
        Drag.mimeData: ({ "keyCode": source.keyCode })
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        function moveTo(scenePoint) {
            const local = parent ? parent.mapFromItem(null, scenePoint.x, scenePoint.y) : scenePoint;
            x = local.x - width / 2;
            y = local.y - height / 2;
        }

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
