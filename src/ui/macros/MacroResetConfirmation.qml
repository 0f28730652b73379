import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// The small confirmation under Reset: clearing the working macro's actions.
// Modal without dimming: the view under it is inert while it asks. It keeps
// a margin from the window's edges, so it moves left where the button sits
// near the right edge.
Popup {
    id: confirmation

    objectName: "macroResetConfirmation"
    signal confirmed()

    padding: 16
    margins: 12
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: "#2b2d31"
        radius: 8
        border.width: 1
        border.color: "#555555"
    }

    contentItem: ColumnLayout {
        spacing: 12

        Text {
            Layout.preferredWidth: 260
            text: { I18n.revision; return I18n.plain("resetMarco") }
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            MacroViewButton {
                objectName: "macroResetCancel"
                text: { I18n.revision; return I18n.plain("cancel") }
                onClicked: confirmation.close()
            }
            MacroViewButton {
                id: confirmButton
                objectName: "macroResetConfirm"
                text: { I18n.revision; return I18n.plain("reset") }
                fillColor: Qt.rgba(220 / 255, 38 / 255, 38 / 255, 1)
                borderColor: fillColor
                onClicked: {
                    confirmation.close();
                    confirmation.confirmed();
                }
            }
        }
    }

    onOpened: confirmButton.forceActiveFocus()
}
