import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// The panel from which functions are given to the selected button: System,
// Keyboard and Instruction list the catalogue; Macro holds the macro list.
// Made anew each time a button is selected after none was, so it opens on
// its first tab with every group open.
Rectangle {
    id: panel

    required property ButtonScreenModel model
    required property DeviceSession session
    property Item macroViews: null
    property int currentTab: 0

    objectName: "assignmentPanel"
    Accessible.role: Accessible.Pane
    Accessible.name: { I18n.revision; return I18n.plain("a11yAssignmentPanel") }
    width: 360
    radius: 12
    color: "#2b2d31"

    readonly property var tabKeys: ["systemKey", "keyboardKey", "order", "recordMacro"]

    function stepTab(from, step) {
        const to = Math.max(0, Math.min(tabKeys.length - 1, from + step));
        currentTab = to;
        tabRepeater.itemAt(to).forceActiveFocus();
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 40
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        spacing: 16

        Row {
            objectName: "panelTabBar"
            Layout.fillWidth: true
            spacing: 20
            Accessible.role: Accessible.PageTabList
            Accessible.name: { I18n.revision; return I18n.plain("a11yAssignmentTabs") }

            Repeater {
                id: tabRepeater
                model: panel.tabKeys

                delegate: ActionButton {
                    id: tab
                    required property string modelData
                    required property int index
                    readonly property bool chosen: panel.currentTab === index

                    objectName: "panelTab_" + modelData
                    height: 32
                    text: { I18n.revision; return I18n.plain(modelData) }
                    accessibleRole: Accessible.PageTab
                    Accessible.selected: chosen
                    Keys.onLeftPressed: panel.stepTab(index, -1)
                    Keys.onRightPressed: panel.stepTab(index, 1)
                    onClicked: panel.currentTab = index

                    contentItem: Text {
                        text: tab.text
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: tab.chosen ? "#FF5019" : tab.hovered ? "#ffa500" : "white"
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 2
                            color: "#FF5019"
                            visible: tab.chosen
                        }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -3
                            radius: 4
                            color: "transparent"
                            border.color: "#FF5019"
                            border.width: 1
                            visible: tab.visualFocus
                        }
                    }
                }
            }
        }

        StackLayout {
            objectName: "panelPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: panel.currentTab

            KeyCatalogueList {
                objectName: "systemList"
                model: panel.model
                tab: ButtonScreenModel.SystemTab
                tipKey: "systemAssignTip"
                columns: 2
            }
            KeyCatalogueList {
                objectName: "keyboardList"
                model: panel.model
                tab: ButtonScreenModel.KeyboardTab
                tipKey: "keyAssignTip"
                columns: 4
            }
            KeyCatalogueList {
                objectName: "instructionList"
                model: panel.model
                tab: ButtonScreenModel.InstructionTab
                tipKey: "orderAssignTip"
            }
            MacroTab {
                objectName: "macroTab"
                session: panel.session
                views: panel.macroViews
            }
        }
    }
}
