import QtQuick
import Pelmar

// The settings page at "/detail?productName=...". Shows "Loading..." until it
// has read the device name from its address.
Rectangle {
    id: page

    objectName: "settingsPage"
    required property Router router
    property string productName
    property bool addressRead: false

    color: Theme.pageBackground

    Component.onCompleted: {
        productName = router.productName;
        addressRead = true;
    }

    Text {
        objectName: "loadingText"
        anchors.centerIn: parent
        visible: !page.addressRead
        text: "Loading..."
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontPixelSize
    }

    Column {
        anchors.centerIn: parent
        visible: page.addressRead
        spacing: 24

        Text {
            objectName: "productNameText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.productName
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 32
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: { I18n.revision; return I18n.plain("dpiSetting") + " · " + I18n.plain("keySetting") + " · " + I18n.plain("performanceSetting") }
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontPixelSize
        }
        PrimaryButton {
            objectName: "backButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: { I18n.revision; return "← " + I18n.plain("retreat") }
            onClicked: page.router.back()
        }
    }
}
