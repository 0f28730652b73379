import QtQuick
import Pelmar

// The second page of the creation view: which play mode the macro gets.
Item {
    id: typePage

    objectName: "macroTypePage"
    required property MacroViewModel viewModel
    required property bool hasMacroType4

    readonly property var types: [
        { type: 2, title: "cycleWhileHolding", tip: "cycleWhileHoldingTip" },
        { type: 4, title: "loopSameKeysPressed", tip: "loopSameKeysPressedTip" },
        { type: 3, title: "loopOtherKeysPressed", tip: "loopOtherKeysPressedTip" },
        { type: 0, title: "cyclicRepetition", tip: "onceMacro" }
    ].filter(entry => entry.type !== 4 || hasMacroType4)

    Column {
        anchors.centerIn: parent
        spacing: 48

        Text {
            objectName: "macroTypeTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: { I18n.revision; return I18n.plain("selectMacroType") }
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.bold: true
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 55

            Repeater {
                model: typePage.types
                delegate: MacroTypeCard {
                    required property var modelData
                    macroType: modelData.type
                    titleKey: modelData.title
                    tipKey: modelData.tip
                    onClicked: typePage.viewModel.chooseType(macroType)
                }
            }
        }
    }
}
