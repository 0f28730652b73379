import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The performance tab: the basic or the full panel, chosen by the device's
// product name; a change of name that changes the panel makes it afresh.
Item {
    id: screen

    required property QtObject session
    readonly property bool fullVariant: screen.session ? PerformanceVariants.fullFor(screen.session.deviceName) : false
    readonly property Item panel: loader.item

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: loader.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Loader {
            id: loader
            x: 12
            width: flick.width - 24
            sourceComponent: screen.fullVariant ? fullPanel : basicPanel
        }
    }

    Component {
        id: basicPanel
        PerformanceBasic { session: screen.session }
    }
    Component {
        id: fullPanel
        PerformanceFull { session: screen.session }
    }
}
