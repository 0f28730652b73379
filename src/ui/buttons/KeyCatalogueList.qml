import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// One catalogue tab of the assignment panel: its tip line, then the
// section's groups, each under a header that opens and closes it. A row is
// clicked (or Enter/Space) to give its function to the selected button, or
// dragged onto a hotspot.
Item {
    id: list

    required property ButtonScreenModel model
    required property int tab
    required property string tipKey
    // Rows per line: the Instruction tab lists one row per line with its
    // description; the others lay their rows out as keys.
    property int columns: 1

    readonly property var groups: model.groups(tab)
    readonly property var highlight: model.highlights[tab]
    readonly property bool twoColumnRows: tab === ButtonScreenModel.InstructionTab

    implicitHeight: tip.implicitHeight + 12 + scroller.height

    Text {
        id: tip
        objectName: "assignTip"
        width: parent.width
        text: { I18n.revision; return I18n.plain(list.tipKey) }
        textFormat: Text.PlainText
        color: "#a0aec0"
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }

    // A row reached with Tab scrolls into view.
    FocusScroller {
        flickable: scroller.contentItem
    }

    ScrollView {
        id: scroller
        objectName: "catalogueScroller"
        anchors.top: tip.bottom
        anchors.topMargin: 12
        width: parent.width
        height: Math.max(300, (list.Window.height > 0 ? list.Window.height : 900) - 420)
        contentWidth: availableWidth
        clip: true

        Column {
            width: scroller.availableWidth
            spacing: 24

            Repeater {
                model: list.groups

                delegate: Column {
                    id: group
                    required property var modelData
                    required property int index
                    property bool open: true

                    width: parent.width
                    spacing: 8

                    ActionButton {
                        id: header
                        objectName: "groupHeader"
                        width: parent.width
                        height: 36
                        text: { I18n.revision; return I18n.plain(group.modelData.name) }
                        Accessible.checkable: true
                        Accessible.checked: group.open
                        onClicked: group.open = !group.open

                        contentItem: RowLayout {
                            Text {
                                Layout.fillWidth: true
                                text: header.text
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 18
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            Image {
                                objectName: "groupChevron"
                                source: group.open ? "../assets/svgs/chevron-up.svg" : "../assets/svgs/chevron-down.svg"
                                sourceSize: Qt.size(16, 16)
                            }
                        }
                        background: Rectangle {
                            color: "transparent"
                            radius: 6
                            border.width: header.visualFocus ? 1 : 0
                            border.color: "#FF5019"
                        }
                    }

                    Flow {
                        visible: group.open
                        width: parent.width
                        spacing: 6

                        Repeater {
                            model: group.modelData.rows

                            delegate: ActionButton {
                                id: row
                                required property var modelData
                                required property int index
                                readonly property bool highlighted: list.highlight !== null && list.highlight !== undefined
                                    && list.highlight.group === group.index && list.highlight.row === index

                                objectName: "keyRow"
                                width: list.twoColumnRows ? parent.width
                                                          : (parent.width - (list.columns - 1) * 6) / list.columns
                                height: list.twoColumnRows ? 44 : 36
                                text: {
                                    I18n.revision;
                                    return list.tab === ButtonScreenModel.KeyboardTab ? modelData.name : I18n.plain(modelData.name);
                                }
                                readonly property string descText: { I18n.revision; return modelData.desc ? I18n.plain(modelData.desc) : "" }
                                accessibleName: descText ? text + ", " + descText : text
                                Accessible.selected: highlighted
                                onClicked: list.model.chooseRow(list.tab, group.index, index)

                                KeyCodeDragSource {
                                    label: row.text
                                    keyCode: { I18n.revision; return list.model.rowKeyCode(list.tab, group.index, row.index) }
                                }

                                contentItem: Item {
                                    Text {
                                        id: nameText
                                        objectName: "rowName"
                                        anchors.verticalCenter: parent.verticalCenter
                                        x: list.twoColumnRows ? 0 : (parent.width - width) / 2
                                        width: list.twoColumnRows ? 120 : Math.min(implicitWidth, parent.width)
                                        text: row.text
                                        textFormat: Text.PlainText
                                        color: "white"
                                        font.pixelSize: list.twoColumnRows ? 13 : 14
                                        font.weight: list.twoColumnRows ? Font.Medium : Font.Normal
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        objectName: "rowDesc"
                                        visible: list.twoColumnRows && row.descText !== ""
                                        anchors.verticalCenter: parent.verticalCenter
                                        anchors.left: nameText.right
                                        anchors.leftMargin: 8
                                        anchors.right: parent.right
                                        text: row.descText
                                        textFormat: Text.PlainText
                                        color: "#eeeeee"
                                        font.pixelSize: 12
                                        elide: Text.ElideRight
                                    }
                                }
                                leftPadding: 12
                                rightPadding: 12

                                background: Rectangle {
                                    radius: 6
                                    color: row.highlighted
                                           ? (list.twoColumnRows ? Qt.rgba(55 / 255, 65 / 255, 81 / 255, 0.7)
                                                                 : Qt.rgba(55 / 255, 65 / 255, 81 / 255, 0.9))
                                           : row.hovered ? Qt.rgba(55 / 255, 65 / 255, 81 / 255, 0.7) : "transparent"
                                    border.width: row.visualFocus ? 1 : (list.twoColumnRows ? 0 : 1)
                                    border.color: row.visualFocus ? "#FF5019" : "#3a3d42"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
