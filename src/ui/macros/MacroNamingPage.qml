import QtQuick
import Pelmar

// The first page of the creation view: a large field for the name; Enter
// names the macro (an empty text does nothing).
Item {
    id: naming

    objectName: "macroNamingPage"
    required property MacroViewModel viewModel

    function focusField() { input.forceActiveFocus() }
    Component.onCompleted: focusField()

    Column {
        anchors.centerIn: parent
        spacing: 16
        width: Math.min(parent.width - 80, 720)

        Item {
            width: parent.width
            height: input.implicitHeight + 16

            TextInput {
                id: input
                objectName: "macroNamingField"
                anchors.fill: parent
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                maximumLength: naming.viewModel.maxNameLength
                color: "white"
                selectionColor: "#0066FF"
                font.family: Theme.fontFamily
                font.pixelSize: 30
                font.bold: true
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: { I18n.revision; return I18n.plain("macroName") }
                cursorDelegate: Rectangle {
                    width: 2
                    color: "#0066FF"
                    visible: input.activeFocus
                }
                onAccepted: naming.viewModel.enterName(text)

                Text {
                    objectName: "macroNamingPlaceholder"
                    anchors.fill: parent
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    visible: input.text.length === 0
                    text: { I18n.revision; return I18n.plain("macroName") }
                    color: "#666666"
                    font: input.font
                }
            }
        }

        Text {
            objectName: "macroNamingCount"
            anchors.horizontalCenter: parent.horizontalCenter
            text: input.text.length + "/" + naming.viewModel.maxNameLength
            color: "#bbbbbb"
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }

        Text {
            objectName: "macroNamingHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: { I18n.revision; return I18n.plain("pleaseEnter") }
            textFormat: Text.PlainText
            color: "#bbbbbb"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
    }
}
