import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// One macro of the Macro tab: its name, then edit and delete. A click (or
// Enter / Space) gives the macro to the selected button; dragging the row
// onto a button's hotspot gives it to that button.
FocusScope {
    id: row

    required property var modelData
    required property int index
    required property MacroTabModel tabModel
    property Item views: null

    readonly property int number: modelData.number
    readonly property string macroName: modelData.name

    objectName: "macroRow"
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: 40
    activeFocusOnTab: true

    Accessible.role: Accessible.ListItem
    Accessible.name: { I18n.revision; return I18n.plain("a11yMacroRow", { name: row.macroName }) }
    Accessible.onPressAction: if (row.enabled) row.assign()

    Keys.onReturnPressed: row.assign()
    Keys.onEnterPressed: row.assign()
    Keys.onSpacePressed: row.assign()

    function assign() {
        tabModel.assign(number);
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: pointer.containsMouse || row.activeFocus ? Qt.rgba(55 / 255, 65 / 255, 81 / 255, 0.7) : "transparent"
        border.width: row.activeFocus ? 1 : 0
        border.color: "#0066FF"
    }

    // Click to give, drag onto a hotspot to give to that button.
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        drag.target: dragProxy
        drag.threshold: 5
        onClicked: {
            row.forceActiveFocus();
            row.assign();
        }
    }

    Item {
        id: dragProxy
        width: row.width
        height: row.height
        Drag.active: pointer.drag.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.keys: ["keyCode"]
        Drag.mimeData: ({ "keyCode": row.tabModel.dragPayload(row.number) })
        Drag.hotSpot.x: 20
        Drag.hotSpot.y: height / 2
        // Goes back where it came from after a drag.
        onXChanged: if (!pointer.drag.active) x = 0
        onYChanged: if (!pointer.drag.active) y = 0
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        Text {
            objectName: "macroRowName"
            Layout.preferredWidth: 208
            Layout.maximumWidth: 208
            text: row.macroName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        Item { Layout.fillWidth: true }

        MacroIconButton {
            objectName: "macroRowEdit"
            iconSource: "../assets/svgs/macroview_edit.svg"
            text: { I18n.revision; return I18n.plain("a11yEditMacro", { name: row.macroName }) }
            onClicked: if (row.views) row.views.openEdit(row.number)
        }

        MacroIconButton {
            objectName: "macroRowDelete"
            iconSource: "../assets/svgs/macroview_delete.svg"
            text: { I18n.revision; return I18n.plain("a11yDeleteMacro", { name: row.macroName }) }
            onClicked: row.tabModel.remove(row.number)
        }
    }
}
