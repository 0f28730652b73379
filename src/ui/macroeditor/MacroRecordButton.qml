import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The macro editor's record button: Record / Resume while idle, Pause while
// recording.
ActionButton {
    id: button

    property bool recording: false
    property bool empty: true

    width: 140
    height: 56
    text: {
        I18n.revision;
        if (recording)
            return I18n.plain("stopRecording");
        return I18n.plain(empty ? "startRecording" : "continueRecording");
    }

    background: Rectangle {
        radius: 8
        color: button.recording ? Qt.rgba(220 / 255, 38 / 255, 38 / 255, 1) : "#ff5019"
        border.width: button.activeFocus ? 2 : 0
        border.color: "white"
    }
    contentItem: Item {
      Row {
        spacing: 8
        anchors.centerIn: parent
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            sourceSize: Qt.size(20, 20)
            source: button.recording ? "../assets/svgs/stop.svg" : "../assets/svgs/play.svg"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: "white"
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
      }
    }
}
