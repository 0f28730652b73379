import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Pelmar

// The Macro tab of the button screen's assignment panel: the tip, the create
// button (off at 32 macros), how much of the macro memory the list takes,
// and the list. `views` is the page's MacroViews, where macros are created
// and edited.
Item {
    id: tab

    objectName: "macroTab"
    required property DeviceSession session
    property Item views: null
    readonly property alias model: macroTabModel

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    MacroTabModel {
        id: macroTabModel
        session: tab.session
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 12

        Text {
            objectName: "macroAssignTip"
            Layout.fillWidth: true
            text: { I18n.revision; return I18n.plain("macroAssignTip") }
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }

        ActionButton {
            id: createButton
            objectName: "newMacroButton"
            Layout.fillWidth: true
            enabled: macroTabModel.canCreate
            text: { I18n.revision; return I18n.plain("newMacro") }
            icon.source: "../assets/svgs/macroview_plus.svg"
            icon.width: 16
            icon.height: 16
            icon.color: "#ff5019"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            padding: 8
            opacity: enabled ? 1 : 0.4
            onClicked: if (tab.views) tab.views.openCreation()

            contentItem: IconLabel {
                spacing: 6
                display: AbstractButton.TextBesideIcon
                icon: createButton.icon
                text: createButton.text
                font: createButton.font
                color: "#ff5019"
            }
            background: Rectangle {
                implicitHeight: 36
                radius: 6
                color: createButton.hovered ? Qt.rgba(1, 80 / 255, 25 / 255, 0.1) : "transparent"
                border.width: createButton.visualFocus ? 2 : 1
                border.color: createButton.visualFocus ? "#0066FF" : "#ff5019"
            }
        }

        Text {
            objectName: "macroMemoryUsage"
            Layout.fillWidth: true
            text: {
                I18n.revision;
                return I18n.plain("macroMemoryUsage", { used: macroTabModel.memoryUsed, capacity: macroTabModel.memoryCapacity });
            }
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: macroTabModel.memoryUsed > macroTabModel.memoryCapacity * 0.9 ? "#ff5019" : "#bbbbbb"
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }

        ListView {
            id: list
            objectName: "macroList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(80, (tab.Window.window ? tab.Window.window.height : 800) - 400)
            clip: true
            spacing: 2
            model: macroTabModel.rows
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: { I18n.revision; return I18n.plain("a11yMacroList") }
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
                Accessible.name: { I18n.revision; return I18n.plain("a11yScrollBarVertical") }
            }

            delegate: MacroRow {
                tabModel: macroTabModel
                views: tab.views
            }

            // A row reached with Tab scrolls into view.
            FocusScroller {
                flickable: list
            }
        }
    }
}
