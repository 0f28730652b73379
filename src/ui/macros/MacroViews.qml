import QtQuick
import Pelmar

// The full-window macro creation and edit views, laid over the whole settings
// page; stands in (and shows nothing) until they are built.
Item {
    required property QtObject session
    visible: false
}
