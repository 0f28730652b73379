import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// One square button of the macro editor's type row.
ActionButton {
    id: button

    required property int macroType
    property bool chosen: false

    readonly property var titleKeys: ({ 0: "cyclicRepetition", 2: "cycleWhileHolding",
                                        3: "loopOtherKeysPressed", 4: "loopSameKeysPressed" })
    readonly property var tipKeys: ({ 0: "onceMacro", 2: "cycleWhileHoldingTip",
                                      3: "loopOtherKeysPressedTip", 4: "loopSameKeysPressedTip" })

    objectName: "macroType_" + macroType
    width: 48
    height: 48
    padding: 0
    checked: chosen
    Accessible.checkable: true
    Accessible.checked: chosen
    accessibleName: { I18n.revision; return I18n.plain(titleKeys[macroType]) }
    Accessible.description: { I18n.revision; return I18n.plain(tipKeys[macroType]) }

    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: accessibleName

    background: Rectangle {
        radius: 8
        color: "#2b2d31"
        opacity: button.enabled ? 1 : 0.5
        border.width: button.chosen || button.activeFocus ? 2 : 1
        border.color: button.chosen ? "#0066FF"
                    : button.activeFocus ? Theme.primaryHover : "#4a5568"
    }
    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: 28
            height: 28
            sourceSize: Qt.size(28, 28)
            source: "../assets/svgs/macro_type_" + button.macroType + ".svg"
            opacity: button.enabled ? 1 : 0.5
        }
    }
}
