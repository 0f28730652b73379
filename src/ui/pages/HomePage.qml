import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The start page at "/". Stands in for the home screen: it switches the
// language and opens the settings page of a device by name.
Rectangle {
    id: page

    objectName: "homePage"
    required property Router router

    color: Theme.pageBackground

    Component.onCompleted: deviceName.forceActiveFocus()

    Column {
        anchors.centerIn: parent
        spacing: 32

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Pelmar"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 40
            font.weight: Font.DemiBold
        }

        Row {
            objectName: "languageSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            Repeater {
                // Language names are shown in their own language.
                model: [{ code: "zh_CN", name: "中文" }, { code: "en_US", name: "English" }]
                delegate: PrimaryButton {
                    required property var modelData
                    objectName: "language_" + modelData.code
                    text: modelData.name
                    opacity: I18n.lang === modelData.code ? 1 : 0.55
                    onClicked: I18n.changeLanguage(modelData.code)
                }
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: { I18n.revision; return I18n.plain("myEquipment") }
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontPixelSize
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            TextField {
                id: deviceName
                objectName: "deviceNameField"
                width: 320
                color: Theme.text
                placeholderText: { I18n.revision; return I18n.plain("10_name") }
                placeholderTextColor: Theme.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontPixelSize
                background: Rectangle {
                    radius: 6
                    color: "transparent"
                    border.color: deviceName.activeFocus ? Theme.accent : Theme.border
                }
                onAccepted: openButton.clicked()
            }
            PrimaryButton {
                id: openButton
                objectName: "openDeviceButton"
                text: { I18n.revision; return I18n.plain("confirm") }
                enabled: deviceName.text.length > 0
                onClicked: page.router.navigate(page.router.detailAddress(deviceName.text))
            }
        }
    }
}
