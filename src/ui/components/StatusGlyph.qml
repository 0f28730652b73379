import QtQuick
import QtQuick.Shapes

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

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "#211a31"
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg {
                path: {
                    switch (glyph.status) {
                    case "success": return "M 5.5 10.5 L 8.5 13.5 L 14.5 7";
                    case "error": return "M 6.5 6.5 L 13.5 13.5 M 13.5 6.5 L 6.5 13.5";
                    default: return "M 10 9 L 10 14.5 M 10 5.6 L 10 5.8";
                    }
                }
            }
        }
    }
}
