import QtQuick

// The small white sign of a toast's status: a tick, a cross or an "i".
Item {
    id: glyph

    required property string status
    implicitWidth: 20
    implicitHeight: 20

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "white"
    }

    // The mark is a picture: a toast's first use does not wait for Qt
    // Quick Shapes to load, nor does the home screen, which holds the toasts.
    Image {
        objectName: "toastStatusMark"
        anchors.fill: parent
        source: "../assets/svgs/status_" + (glyph.status === "success" || glyph.status === "error" ? glyph.status : "info") + ".svg"
        sourceSize: Qt.size(20 * Screen.devicePixelRatio, 20 * Screen.devicePixelRatio)
    }
}
