import QtQuick
import Pelmar

// The home screen's last line: why the mouse cannot be opened and the
// commands that fix it, with a button that copies them; the version when
// nothing is wrong.
Column {
    id: footer

    required property AccessDiagnosticModel diagnostic

    spacing: 8

    Text {
        objectName: "footerVersion"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        visible: !footer.diagnostic.active
        text: footer.diagnostic.versionLine
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    // Made only while there is something to fix: the box's controls, and the
    // monospace face of its commands, cost nothing on a machine where all is
    // well.
    Loader {
        width: parent.width
        height: item ? item.implicitHeight : 0
        visible: footer.diagnostic.active
        active: footer.diagnostic.active
        sourceComponent: diagnosticBoxComponent
    }

    Component {
        id: diagnosticBoxComponent

        Item {
            implicitHeight: diagnosticBox.height

            Rectangle {
                id: diagnosticBox
                objectName: "accessDiagnostic"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(760, parent.width - 32)
                height: box.implicitHeight + 32
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.55)
                border.color: Theme.orange500
                border.width: 1

                Accessible.role: Accessible.Grouping
                Accessible.name: { I18n.revision; return I18n.plain("a11yAccessDiagnostic") }

                Column {
                    id: box
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 10

                    Text {
                        objectName: "accessDiagnosticReason"
                        width: parent.width
                        text: {
                            I18n.revision;
                            return footer.diagnostic.reasonKey === "" ? ""
                                : I18n.plain(footer.diagnostic.reasonKey, {
                                                 device: footer.diagnostic.device,
                                                 nodes: footer.diagnostic.nodes,
                                                 permissions: footer.diagnostic.permissions
                                             });
                        }
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    // Selectable too, for those who copy only a part.
                    TextEdit {
                        objectName: "accessDiagnosticCommands"
                        width: parent.width
                        text: footer.diagnostic.commands
                        readOnly: true
                        selectByMouse: true
                        activeFocusOnTab: true
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        color: "#E2E8F0"
                        selectionColor: Theme.primaryColor
                        font.family: "monospace"
                        font.pixelSize: 13
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 8
                        bottomPadding: 8
                        Accessible.role: Accessible.EditableText
                        Accessible.name: { I18n.revision; return I18n.plain("a11yAccessDiagnosticCommands") }
                        Accessible.description: text
                        Accessible.readOnly: true

                        Rectangle {
                            anchors.fill: parent
                            z: -1
                            radius: 6
                            color: Qt.rgba(1, 1, 1, 0.08)
                            border.color: parent.activeFocus ? Theme.orange500 : "transparent"
                        }
                    }

                    PrimaryButton {
                        id: copyButton
                        objectName: "copyFixCommands"
                        anchors.right: parent.right
                        text: {
                            I18n.revision;
                            return I18n.plain(footer.diagnostic.copied ? "diagCopied" : "diagCopyCommands");
                        }
                        Accessible.name: text
                        Accessible.description: { I18n.revision; return I18n.plain("a11yAccessDiagnosticCommands") }
                        onClicked: footer.diagnostic.copyCommands()
                        Keys.onReturnPressed: footer.diagnostic.copyCommands()
                        Keys.onEnterPressed: footer.diagnostic.copyCommands()
                    }
                }
            }
        }
    }
}
