import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The "Key remapping" tab: the mouse picture with a hotspot per button and,
// while a button is selected, the assignment panel at the left (a third of
// the row; the picture area takes the rest). Shows nothing until the live
// button table has been filled.
Item {
    id: screen

    required property DeviceSession session
    // The page's full-window macro views, for the Macro tab of the panel.
    property Item macroViews: null

    readonly property alias model: screenModel
    readonly property bool hasButtons: session !== null && session.mouseKeys.length > 0
    readonly property bool panelShown: hasButtons && session.selKeyIndex >= 0

    ButtonScreenModel {
        id: screenModel
        session: screen.session
        i18n: I18n
    }

    Item {
        id: panelArea
        visible: screen.panelShown
        width: screen.panelShown ? screen.width / 3 : 0
        height: screen.height

        // Rebuilt whenever a button is selected after none was.
        Loader {
            id: panelLoader
            active: screen.panelShown
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: AssignmentPanel {
                model: screenModel
                session: screen.session
                macroViews: screen.macroViews
                height: Math.max(300, (screen.Window.height > 0 ? screen.Window.height : 900) - 180)
            }
        }
    }

    Item {
        id: pictureArea
        objectName: "pictureArea"
        visible: screen.hasButtons
        x: panelArea.width
        width: screen.width - panelArea.width
        height: screen.height

        Column {
            id: pictureColumn
            objectName: "pictureColumn"
            anchors.centerIn: parent
            spacing: 20

            MousePicture {
                id: picture
                model: screenModel
                session: screen.session
                onHotspotDropped: (position, keyCode) => screenModel.dropOn(position, keyCode)
                onRestoreRequested: position => screenModel.restoreButton(position)
            }

            ActionButton {
                id: restoreAll
                objectName: "restoreAllButton"
                width: picture.width
                height: 40
                enabled: screenModel.restoreAllEnabled
                opacity: enabled ? 1 : 0.4
                text: { I18n.revision; return I18n.plain("restAllDefault") }
                onClicked: restoreAllDialog.open()
                contentItem: Text {
                    text: restoreAll.text
                    textFormat: Text.PlainText
                    color: "#151515"
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 8
                    color: "white"
                    border.width: restoreAll.visualFocus ? 2 : 1
                    border.color: restoreAll.visualFocus ? "#FF5019" : "#151515"
                }
            }
        }
    }

    RestoreAllDialog {
        id: restoreAllDialog
        onResetConfirmed: screenModel.restoreAll()
    }
}
