import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// The device chooser: lists the mice that may be granted and lets the user
// grant one or more of them. Its texts are the chooser's own, not the
// interface's, so they come from a small table here.
Popup {
    id: dialog

    required property DeviceChooserModel chooser

    objectName: "deviceChooser"
    modal: true
    // Keys go to the chooser while it is open: Tab walks its rows and
    // buttons, not the page behind it, and Escape reaches its close policy.
    focus: true
    visible: chooser.open
    closePolicy: Popup.CloseOnEscape
    x: Math.round((parent.width - width) / 2)
    y: Math.round((parent.height - height) / 2)
    width: 460
    padding: 20

    readonly property var texts: I18n.lang === "en_US"
        ? { title: "Pelmar wants to connect to a HID device", empty: "No compatible devices found.",
            grant: "Connect", cancel: "Cancel" }
        : { title: "Pelmar 请求连接 HID 设备", empty: "没有找到兼容的设备。",
            grant: "连接", cancel: "取消" }

    onClosed: chooser.cancel()

    background: Rectangle {
        radius: 8
        color: "#2d3748"
        border.color: "#4a5568"
    }

    contentItem: Column {
        spacing: 14

        Text {
            text: dialog.texts.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
            width: parent.width
            wrapMode: Text.Wrap
        }

        Text {
            objectName: "chooserEmpty"
            visible: dialog.chooser.count === 0
            text: dialog.texts.empty
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        ListView {
            id: list
            objectName: "chooserList"
            width: parent.width
            height: Math.min(contentHeight, 240)
            clip: true
            model: dialog.chooser
            delegate: ModelCheckBox {
                id: row
                required property int index
                required property string productName
                required property string vendorProduct
                required property bool chosen

                objectName: "chooserRow_" + index
                width: ListView.view.width
                checked: chosen
                text: productName.length > 0 ? productName : vendorProduct
                Accessible.description: vendorProduct
                onClicked: dialog.chooser.setChecked(index, !chosen)
                contentItem: Column {
                    leftPadding: row.indicator.width + row.spacing
                    Text {
                        text: productName.length > 0 ? productName : vendorProduct
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                    Text {
                        text: vendorProduct
                        color: Theme.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 10

            DialogButton {
                objectName: "chooserCancel"
                implicitWidth: Math.max(80, implicitContentWidth + 32)
                font.pixelSize: 14
                outline: true
                text: dialog.texts.cancel
                onClicked: dialog.chooser.cancel()
            }
            PrimaryButton {
                objectName: "chooserGrant"
                text: dialog.texts.grant
                enabled: dialog.chooser.checkedCount > 0
                onClicked: dialog.chooser.accept()
            }
        }
    }
}
