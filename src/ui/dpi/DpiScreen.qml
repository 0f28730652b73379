import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Layouts
import Pelmar

// The DPI tab: the restore button, one column per shown level, and the slider
// of the selected level. DpiScreenModel holds the logic.
Item {
    id: screen

    required property DeviceSession session
    readonly property DpiScreenModel model: dpiModel

    DpiScreenModel {
        id: dpiModel
        session: screen.session
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 32

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }

            ActionButton {
                id: restoreButton
                objectName: "dpiRestoreButton"
                text: { I18n.revision; return I18n.plain("restDefaultSetting") }
                activeFocusOnTab: true
                implicitWidth: Math.max(160, implicitContentWidth + leftPadding + rightPadding)
                implicitHeight: 36
                leftPadding: 16
                rightPadding: 16
                font.family: Theme.fontFamily
                font.pixelSize: 14
                icon.source: "../assets/svgs/restore.svg"
                icon.width: 16
                icon.height: 16
                icon.color: "white"
                contentItem: IconLabel {
                    spacing: 8
                    display: AbstractButton.TextBesideIcon
                    icon: restoreButton.icon
                    text: restoreButton.text
                    font: restoreButton.font
                    color: "white"
                }
                background: Rectangle {
                    radius: 6
                    color: restoreButton.down ? Qt.rgba(1, 1, 1, 0.16)
                                              : restoreButton.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    border.width: restoreButton.visualFocus ? 2 : 1
                    border.color: restoreButton.visualFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.6)
                }
                onClicked: dpiModel.restoreDefaults()
            }
        }

        Item { Layout.fillHeight: true }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: levelRow.visible ? levelRow.implicitHeight + 32 : emptyText.implicitHeight + 32

            Row {
                id: levelRow
                objectName: "dpiLevelRow"
                anchors.centerIn: parent
                spacing: 16
                visible: dpiModel.levelCount > 0

                Repeater {
                    model: Math.min(dpiModel.count, dpiModel.levelCount)
                    delegate: DpiLevelColumn {
                        required property int index
                        position: index
                        level: dpiModel.levels[index]
                        dpiModel: screen.model
                        onStepRequested: (to) => {
                            const target = levelRepeaterItem(to);
                            if (target) {
                                dpiModel.selectLevel(to);
                                target.focusRadio();
                            }
                        }
                    }
                }
            }

            Text {
                id: emptyText
                objectName: "dpiEmptyText"
                anchors.centerIn: parent
                visible: dpiModel.levelCount === 0
                text: { I18n.revision; return I18n.plain("dpiNoGroups") }
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }

        Item { Layout.fillHeight: true }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 16

                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    text: { I18n.revision; return I18n.plain("slow") }
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                DpiSlider {
                    dpiModel: screen.model
                }
                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 2
                    text: { I18n.revision; return I18n.plain("fast") }
                    textFormat: Text.PlainText
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }

            Text {
                objectName: "dpiTips"
                Layout.alignment: Qt.AlignHCenter
                text: { I18n.revision; return "Tips：" + I18n.plain("dpiTips") }
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
    }

    function levelRepeaterItem(position) {
        for (let i = 0; i < levelRow.children.length; ++i) {
            const child = levelRow.children[i];
            if (child.position === position)
                return child;
        }
        return null;
    }
}
