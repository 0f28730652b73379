import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Pelmar

// The main area of the settings page: the tab bar with the status area at
// its right end, and under it the selected tab's screen. All four screens are
// made together and live as long as the page; only the selected one shows.
Item {
    id: tabs

    objectName: "settingsTabs"
    required property DeviceSession session
    // The page's full-window macro views, for the button screen's Macro tab.
    property Item macroViews: null
    signal tabSelected(string key)

    // Position 1 is selected when the page opens. View state only: the
    // session's currentTab changes on clicks alone.
    property int currentIndex: 0

    readonly property var tabModel: [
        { key: "mousekey", title: "keySetting", icon: "../assets/svgs/tab_mousekey.svg" },
        { key: "mousedpi", title: "dpiSetting", icon: "../assets/svgs/tab_mousedpi.svg" },
        { key: "mouseconfig", title: "performanceSetting", icon: "../assets/svgs/tab_mouseconfig.svg" },
        { key: "mousesetting", title: "otherSetting", icon: "../assets/svgs/tab_mousesetting.svg" }
    ]

    function selectTab(index) {
        currentIndex = index;
        tabSelected(tabModel[index].key);
    }

    // Arrow keys on a focused tab select its neighbour and move the focus along.
    function stepTab(from, step) {
        const to = Math.max(0, Math.min(tabModel.length - 1, from + step));
        selectTab(to);
        const tab = tabRepeater.itemAt(to);
        if (tab)
            tab.forceActiveFocus();
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 16

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 48

            Row {
                id: tabBar
                objectName: "tabBar"
                Accessible.role: Accessible.PageTabList
                Accessible.name: { I18n.revision; return I18n.plain("a11ySettingsTabs") }
                height: parent.height

                Repeater {
                    id: tabRepeater
                    model: tabs.tabModel
                    // TabButton, so that a screen reader is told these are tabs:
                    // a plain button would answer as a push button.
                    delegate: TabButton {
                        id: tab
                        required property var modelData
                        required property int index
                        readonly property bool selected: tabs.currentIndex === index
                        readonly property color tint: selected ? Theme.accent : "white"

                        objectName: "tab_" + modelData.key
                        Accessible.role: Accessible.PageTab
                        Accessible.name: text
                        Accessible.selected: selected
                        // Not checkable: a click would otherwise set `checked`
                        // itself and break this binding, and arrow keys would then
                        // leave two tabs checked.
                        checkable: false
                        checked: selected
                        // A screen reader's press: the control itself does not
                        // turn it into a click.
                        Accessible.onPressAction: tabs.selectTab(index)
                        activeFocusOnTab: true
                        Keys.onLeftPressed: tabs.stepTab(index, -1)
                        Keys.onRightPressed: tabs.stepTab(index, 1)
                        height: tabBar.height
                        padding: 16
                        topPadding: 0
                        bottomPadding: 0
                        text: { I18n.revision; return I18n.plain(modelData.title) }

                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                        icon.source: modelData.icon
                        icon.width: 20
                        icon.height: 20
                        icon.color: tint

                        // IconLabel paints the single-colour icon in the text colour.
                        contentItem: IconLabel {
                            objectName: "tabLabel"
                            spacing: 8
                            display: AbstractButton.TextBesideIcon
                            icon: tab.icon
                            text: tab.text
                            font: tab.font
                            color: tab.tint
                        }

                        background: Item {
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: 2
                                color: Theme.accent
                                visible: tab.selected
                            }
                        }

                        onClicked: tabs.selectTab(index)
                    }
                }
            }

            DeviceStatusBar {
                anchors.right: parent.right
                anchors.rightMargin: 24 - 12
                height: parent.height
                session: tabs.session
            }
        }

        StackLayout {
            objectName: "tabScreens"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            ButtonScreen {
                objectName: "screen_mousekey"
                session: tabs.session
                macroViews: tabs.macroViews
            }
            DpiScreen {
                objectName: "screen_mousedpi"
                session: tabs.session
            }
            PerformanceScreen {
                objectName: "screen_mouseconfig"
                session: tabs.session
            }
            MaintenanceScreen {
                objectName: "screen_mousesetting"
                session: tabs.session
            }
        }
    }
}
