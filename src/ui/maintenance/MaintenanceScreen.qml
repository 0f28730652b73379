import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The "Others" tab: the mouse's picture and, beside it, the factory restore
// with its confirmation, and the firmware versions the mouse reported.
Item {
    id: screen

    required property DeviceSession session
    readonly property alias model: maintenance

    MaintenanceModel {
        id: maintenance
        session: screen.session
    }

    Row {
        anchors.centerIn: parent
        height: Math.max(0, (screen.Window.window ? screen.Window.window.height : screen.height) - 160)
        leftPadding: 32
        rightPadding: 32
        spacing: 48

        Image {
            objectName: "maintenanceProduct"
            anchors.verticalCenter: parent.verticalCenter
            width: 245
            height: 450
            source: "../assets/products/mouse_v4821570.png"
            fillMode: Image.PreserveAspectFit
            Accessible.ignored: true
        }

        Column {
            id: actions
            objectName: "maintenanceColumn"
            anchors.verticalCenter: parent.verticalCenter
            width: maintenance.columnWidth(screen.Window.window ? screen.Window.window.width : 0)
            spacing: 16
            Accessible.role: Accessible.Grouping
            Accessible.name: { I18n.revision; return I18n.plain("a11yMaintenanceActions") }

            Behavior on width {
                NumberAnimation { duration: 300 }
            }

            MaintenanceRow {
                objectName: "restoreRow"
                title: { I18n.revision; return I18n.plain("restoreFactorySetting") }
                tip: { I18n.revision; return I18n.plain("restoreFactoryTip") }

                ActionButton {
                    id: restoreAction
                    objectName: "restoreButton"
                    text: { I18n.revision; return I18n.plain("factoryRecovery") }
                    Accessible.description: { I18n.revision; return I18n.plain("restoreFactoryTip") }
                    width: Math.min(implicitWidth, 160)
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 8
                    bottomPadding: 8
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    contentItem: Text {
                        text: restoreAction.text
                        font: restoreAction.font
                        color: "white"
                        wrapMode: Text.Wrap
                        lineHeight: 18
                        lineHeightMode: Text.FixedHeight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        implicitHeight: 36
                        radius: 6
                        color: restoreAction.hovered ? "#ffa500" : Theme.accent
                        border.width: restoreAction.visualFocus ? 2 : 0
                        border.color: "white"
                    }
                    onClicked: maintenance.openDialog()
                }
            }

            MaintenanceRow {
                objectName: "firmwareRow"
                title: { I18n.revision; return I18n.plain("mouseFirmwareVersion") }
                tip: { I18n.revision; return maintenance.onReceiver
                       ? I18n.plain("receiverFirmwareVersion") : "" }
                valueText: maintenance.mouseFirmwareVersion
                tipValueText: maintenance.receiverFirmwareVersion
            }
        }
    }

    RestoreDialog {
        id: dialog
        model: maintenance
    }
}
