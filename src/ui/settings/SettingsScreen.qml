import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// The settings page at "/detail?productName=...": header, sidebar, tabs and
// the status area, shown once the page's session has connected to the mouse.
// Until the address is read it says "Loading..."; while not connected it
// shows nothing at all.
Rectangle {
    id: page

    objectName: "settingsPage"
    required property Router router

    readonly property alias model: pageModel
    // The device this page is for, from its address ("" until read).
    readonly property string productName: pageModel.productName
    readonly property DeviceSession session: pageModel.session
    readonly property bool connected: session !== null && session.deviceStatus

    color: "#211a31"
    clip: true

    // The smallest size the header, sidebar and tabs lay out in; a smaller
    // window scrolls the page instead of cutting it off.
    readonly property int layoutMinimumWidth: 250 + 1030 + 2 * 12
    readonly property int layoutMinimumHeight: 60 + 708

    SettingsPageModel {
        id: pageModel
        router: page.router
    }

    // For an embedding host; nothing in the program calls it.
    function getBatteryAndWired() {
        return pageModel.getBatteryAndWired();
    }

    Text {
        objectName: "loadingText"
        anchors.centerIn: parent
        visible: !pageModel.addressRead
        text: "Loading..."
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 16
    }

    Flickable {
        id: pageScroller
        objectName: "pageScroller"
        anchors.fill: parent
        visible: page.connected
        contentWidth: Math.max(width, page.layoutMinimumWidth)
        contentHeight: Math.max(height, page.layoutMinimumHeight)
        // Only a window smaller than the layout scrolls; at any larger size
        // a drag stays with the control under the pointer.
        interactive: contentWidth > width || contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            objectName: "pageScrollBarVertical"
            // Shown for as long as the page scrolls, so that what lies past
            // the window's edge is seen to be there.
            visible: size < 1
            policy: ScrollBar.AlwaysOn
            Accessible.name: { I18n.revision; return I18n.plain("a11yScrollBarVertical") }
        }
        ScrollBar.horizontal: ScrollBar {
            objectName: "pageScrollBarHorizontal"
            visible: size < 1
            policy: ScrollBar.AlwaysOn
            Accessible.name: { I18n.revision; return I18n.plain("a11yScrollBarHorizontal") }
        }

        // Made on the first connection and kept for the life of the page, so
        // the screens and the selected tab survive a reconnection.
        Loader {
            id: frame
            objectName: "settingsFrame"
            width: pageScroller.contentWidth
            height: pageScroller.contentHeight
            active: false
            sourceComponent: frameComponent
            Connections {
                target: page
                function onConnectedChanged() {
                    if (page.connected)
                        frame.active = true;
                }
            }
        }
    }

    FocusScroller {
        flickable: pageScroller
        margin: 12
    }

    Component {
        id: frameComponent

        ColumnLayout {
            spacing: 0

            SettingsHeader {
                Layout.fillWidth: true
                onBackRequested: pageModel.back()
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                DeviceSidebar {
                    Layout.preferredWidth: 250
                    Layout.fillHeight: true
                    Layout.minimumHeight: 708
                    displayName: pageModel.displayName

                    ProfilesPanel {
                        anchors.fill: parent
                        session: page.session
                    }
                }

                SettingsTabs {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 1030 + 2 * 12
                    session: page.session
                    macroViews: pageMacroViews
                    onTabSelected: key => pageModel.selectTab(key)
                }
            }
        }
    }

    // Over the whole page, under the toasts.
    MacroViews {
        id: pageMacroViews
        objectName: "macroViews"
        anchors.fill: parent
        session: page.session
        covers: pageScroller
        onNotice: text => macroNotices.show(text)
    }

    // Over the views, and still there once a view has closed.
    MacroViewNotice {
        id: macroNotices
        anchors.fill: parent
    }

    ToastOverlay {}
}
