import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The performance tab: the basic or the full panel, chosen by the device's
// product name; a change of name that changes the panel makes it afresh.
Item {
    id: screen

    required property DeviceSession session
    readonly property bool fullVariant: screen.session ? PerformanceVariants.fullFor(screen.session.deviceName) : false
    readonly property Item panel: loader.item

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: loader.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown whenever the panel is taller than the tab, so that the cards
        // below the window's edge are seen to be there.
        ScrollBar.vertical: ScrollBar {
            objectName: "performanceScrollBar"
            Accessible.name: { I18n.revision; return I18n.plain("a11yScrollBarVertical") }
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Loader {
            id: loader
            x: 12
            width: flick.width - 24
            sourceComponent: screen.fullVariant ? fullPanel : basicPanel
        }
    }

    FocusScroller {
        flickable: flick
        margin: 12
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
