import QtQuick
import Pelmar

// Cable or receiver icon and text, as StatusIndicators decides them.
StatusIndicator {
    objectName: "connectionModeIndicator"
    spacing: 8
}
