import QtQuick
import Pelmar

// Battery icon and text, as StatusIndicators decides them.
StatusIndicator {
    objectName: "batteryIndicator"
    spacing: 4
}
