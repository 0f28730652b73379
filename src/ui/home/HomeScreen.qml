import QtQuick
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
        id: particles
        objectName: "particleBackground"
        anchors.fill: parent
        trailLayer: trailLayerLoader.item
    }

    // Under the GPU scene graph the trails live in this layer: each step
    // draws the layer's last picture, faded, and the new glows into it, and
    // the window shows the layer instead of the background item itself.
    Loader {
        id: trailLayerLoader
        anchors.fill: parent
        active: particles.drawsInSceneGraph
        sourceComponent: ShaderEffectSource {
            objectName: "trailLayer"
            sourceItem: particles
            hideSource: true
            recursive: true
            live: false

            // The layer holds only light; the canvas colour shows through.
            Rectangle {
                anchors.fill: parent
                z: -1
                color: particles.clearColor
            }
        }
    }

    // Header: logo on the left, language menu on the right.
    Item {
        id: header
        width: parent.width
        height: 40 + 2 * 20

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

    // Centre: the button, the count line, the cards and the footer, in the
    // middle of the space below the header, and from 16 px below it down
    // when they are taller than that space. Positioners, not Qt Quick
    // Layouts: the home screen's first frame does not wait for that module.
    Item {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Column {
            id: centre
            width: parent.width
            y: Math.max(16, Math.round((parent.height - height) / 2))
            spacing: 16

            // The button keeps 16 px more below it than the column's spacing.
            Item {
                width: parent.width
                height: addDevice.height + 16

                AddDeviceButton {
                    id: addDevice
                    objectName: "addDeviceButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    busy: homeModel.busy
                    onClicked: homeModel.addDevice()
                }
            }

            Text {
                objectName: "deviceCountLine"
                anchors.horizontalCenter: parent.horizontalCenter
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
                width: parent.width
                // The area gives up its empty height to the access diagnostic,
                // which would otherwise fall below the window.
                height: Math.max(accessDiagnostic.active ? 0 : 500, cards.implicitHeight)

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
                width: parent.width
                // A column passes over an item of no height, gaps and all:
                // the empty card area still keeps its second gap.
                topPadding: cardArea.height > 0 ? 0 : centre.spacing
                diagnostic: accessDiagnostic
            }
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
