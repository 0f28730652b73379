import QtQuick
import QtQuick.Layouts
import Pelmar

// The start page at "/": the granted mice that are plugged in, one card each,
// the add-device button, the language menu, and the particle background.
Item {
    id: screen

    objectName: "homeScreen"
    required property Router router

    readonly property alias model: homeModel
    readonly property alias diagnostic: accessDiagnostic

    HomeScreenModel {
        id: homeModel
        router: screen.router
        // Every listing (a plug, an unplug) also looks at the mouse's nodes again.
        onRefreshCounterChanged: accessDiagnostic.refresh()
    }

    AccessDiagnosticModel {
        id: accessDiagnostic
        objectName: "accessDiagnosticModel"
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#000428" }
            GradientStop { position: 1; color: "#004e92" }
        }
    }

    ParticleBackground {
        objectName: "particleBackground"
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header: logo on the left, language menu on the right.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40 + 2 * 20

            Image {
                objectName: "logo"
                anchors.left: parent.left
                anchors.leftMargin: 32
                anchors.verticalCenter: parent.verticalCenter
                height: 40
                fillMode: Image.PreserveAspectFit
                source: "../assets/logo.png"
                Accessible.name: "logo"
            }

            LanguageMenu {
                anchors.right: parent.right
                anchors.rightMargin: 32
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        // Centre: the button, the count line, the cards and the footer.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            Item { Layout.fillHeight: true }

            AddDeviceButton {
                objectName: "addDeviceButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 16
                busy: homeModel.busy
                onClicked: homeModel.addDevice()
            }

            Text {
                objectName: "deviceCountLine"
                Layout.alignment: Qt.AlignHCenter
                text: {
                    I18n.revision;
                    return homeModel.busy ? I18n.plain("loading")
                                          : I18n.plain("findDevice", { count: homeModel.deviceCount });
                }
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }

            Item {
                id: cardArea
                Layout.fillWidth: true
                // The area gives up its empty height to the access diagnostic,
                // which would otherwise fall below the window.
                Layout.preferredHeight: Math.max(accessDiagnostic.active ? 0 : 500, cards.implicitHeight)

                readonly property int cardOuterWidth: 240 + 2 * 16
                readonly property int perRow: Math.max(1, Math.floor(width / cardOuterWidth))

                Flow {
                    id: cards
                    objectName: "deviceCards"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(homeModel.deviceCount, cardArea.perRow) * cardArea.cardOuterWidth

                    Repeater {
                        model: homeModel.devices
                        delegate: ProductCard {
                            required property var modelData
                            address: modelData.address
                            productName: modelData.productName
                            onOpened: homeModel.openDevice(modelData.productName)
                        }
                    }
                }
            }

            // Where the tip about browsers stood: a line that is true here.
            AccessDiagnosticFooter {
                objectName: "homeFooter"
                Layout.fillWidth: true
                diagnostic: accessDiagnostic
            }

            Item { Layout.fillHeight: true }
        }
    }

    // Made when first asked for, and loaded by address: the home screen's
    // first frame does not wait for the chooser, for the controls it is built
    // from, nor for the bold face its title is set in.
    Loader {
        id: chooserLoader
        objectName: "deviceChooserLoader"
        anchors.fill: parent

        Connections {
            target: homeModel.chooser
            function onOpenChanged() {
                if (homeModel.chooser.open && !chooserLoader.item)
                    chooserLoader.setSource("DeviceChooserDialog.qml", { chooser: homeModel.chooser });
            }
        }
    }

    ToastOverlay {}
}
