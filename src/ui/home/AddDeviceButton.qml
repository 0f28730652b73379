import QtQuick
import Pelmar

// The add-device button: a plus in a rounded square and "Add new device";
// while busy a spinner and "Operating...", and clicks are ignored.
PrimaryButton {
    id: control

    property bool busy: false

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

            // Three quarters of a ring, turning. A picture rather than a
            // shape: the home screen's first frame does not wait for Qt Quick
            // Shapes to load.
            Image {
                id: spinner
                objectName: "addDeviceSpinner"
                anchors.fill: parent
                visible: control.busy
                source: "../assets/svgs/spinner.svg"
                sourceSize: Qt.size(20 * Screen.devicePixelRatio, 20 * Screen.devicePixelRatio)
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
