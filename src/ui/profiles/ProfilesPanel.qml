import QtQuick
import Pelmar

// The configuration profiles of the sidebar; stands in until it is built.
Item {
    required property QtObject session
}
