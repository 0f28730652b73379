import QtQuick
import QtQuick.Shapes
import Pelmar

// The add-device button: a plus in a rounded square and "Add new device";
// while busy a spinner and "Operating...", and clicks are ignored.
PrimaryButton {
    id: control

    property bool busy: false

    height: 44
    leftPadding: 16
    rightPadding: 16

    text: { I18n.revision; return I18n.plain(busy ? "operationing" : "addDevice") }


    contentItem: Row {
        spacing: 8

        Item {
            width: 20
            height: 20
            anchors.verticalCenter: parent.verticalCenter

            Image {
                anchors.fill: parent
                visible: !control.busy
                source: "../assets/svgs/add.svg"
                sourceSize: Qt.size(20, 20)
            }

            Shape {
                id: spinner
                objectName: "addDeviceSpinner"
                anchors.fill: parent
                visible: control.busy
                ShapePath {
                    strokeColor: "white"
                    strokeWidth: 2.5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 10; centerY: 10
                        radiusX: 8; radiusY: 8
                        startAngle: 0
                        sweepAngle: 270
                    }
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 800
                    loops: Animation.Infinite
                    running: spinner.visible
                }
            }
        }

        Text {
            text: control.text
            color: Theme.primaryButtonText
            font: control.font
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
