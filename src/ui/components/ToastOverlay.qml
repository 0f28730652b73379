import QtQuick
import Pelmar

// Shows the toasts of NotificationService over the whole page: a stack at the
// top centre and one at the bottom right. Only the toasts themselves take the
// pointer; everything around them stays usable.
Item {
    id: overlay

    objectName: "toastOverlay"
    anchors.fill: parent
    z: 2000

    readonly property int edgeMargin: 12

    component ToastStack: Column {
        id: stack
        required property string position
        spacing: 8

        Repeater {
            model: NotificationService
            delegate: Toast {
                required property string position
                visible: position === stack.position
            }
        }
    }

    ToastStack {
        objectName: "topToasts"
        position: "top"
        anchors.top: parent.top
        anchors.topMargin: overlay.edgeMargin
        anchors.horizontalCenter: parent.horizontalCenter
    }

    ToastStack {
        objectName: "bottomRightToasts"
        position: "bottom-right"
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: overlay.edgeMargin
    }
}
