import QtQuick
import Pelmar

// Stands in for the screen until it is built.
TabPlaceholder {
    required property QtObject session
    titleKey: "dpiSetting"
}
