import QtQuick
import Pelmar

// The status area at the right end of the tab bar: battery, then the
// connection mode, both following the session as it changes.
Row {
    id: bar

    objectName: "deviceStatusBar"
    required property DeviceSession session
    spacing: 16

    BatteryIndicator {
        anchors.verticalCenter: parent.verticalCenter
        indication: StatusIndicators.batteryIndicator(bar.session.battery, bar.session.chargeFlag, bar.session.connectMode)
    }
    ConnectionModeIndicator {
        anchors.verticalCenter: parent.verticalCenter
        indication: StatusIndicators.connectionModeIndicator(bar.session.connectMode)
    }
}
