import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// One DPI level: its radio button and its box. Only the selected level's box
// can be typed in; Enter released or the focus leaving commits it.
Column {
    id: column

    required property int position
    required property var level
    required property DpiScreenModel dpiModel
    readonly property bool selected: dpiModel.selected === position
    readonly property string valueText: selected ? dpiModel.editText : String(level.dpiValue)
    // Arrow keys on a radio button ask for the neighbouring level.
    signal stepRequested(int to)

    function focusRadio() { radio.forceActiveFocus(); }

    // The tints are web colours, #RRGGBB followed by the alpha, while Qt
    // reads eight hex digits as #AARRGGBB.
    function webColor(text) {
        return text && text.length === 9 ? "#" + text.substring(7) + text.substring(1, 7) : text;
    }

    objectName: "dpiLevel" + position
    spacing: 8

    RadioChoice {
        id: radio
        objectName: "dpiRadio" + column.position
        checked: column.selected
        activeFocusOnTab: true
        text: column.selected ? (I18n.revision, I18n.plain("currentDpi")) : ""
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Medium
        accessibleName: { I18n.revision; return I18n.plain("dpiLevelRadio", { level: column.position + 1 }) }
        contentItem: Text {
            leftPadding: radio.indicator.width + radio.spacing
            height: 20
            text: radio.text
            font: radio.font
            color: column.level.dpiColor
            verticalAlignment: Text.AlignVCenter
        }
        indicator: Rectangle {
            x: radio.leftPadding
            y: (radio.height - height) / 2
            implicitWidth: 16
            implicitHeight: 16
            radius: 8
            color: column.selected ? column.level.dpiColor : "transparent"
            border.width: radio.visualFocus ? 2 : 1.5
            border.color: radio.visualFocus ? "white" : column.level.dpiColor
            Rectangle {
                anchors.centerIn: parent
                width: 6
                height: 6
                radius: 3
                color: "white"
                visible: column.selected
            }
        }
        onClicked: column.dpiModel.selectLevel(column.position)
        Keys.onLeftPressed: if (column.position > 0) column.stepRequested(column.position - 1)
        Keys.onRightPressed: column.stepRequested(column.position + 1)
    }

    Rectangle {
        objectName: "dpiBox" + column.position
        width: 112
        height: 50
        radius: 8
        color: column.webColor(column.level.dpiBgColor)
        border.width: column.selected ? 1 : 0
        border.color: column.level.dpiColor

        TextField {
            id: field
            objectName: "dpiField" + column.position
            anchors.fill: parent
            anchors.margins: 8
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            readOnly: !column.selected
            activeFocusOnTab: true
            text: column.valueText
            color: column.level.dpiColor
            font.family: Theme.fontFamily
            font.pixelSize: column.selected ? 16 : 14
            font.bold: column.selected
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,5}([.][0-9]{0,3})?/ }
            background: null
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: {
                I18n.revision;
                return I18n.plain("dpiLevelBox", { level: column.position + 1, value: column.valueText });
            }
            onTextEdited: column.dpiModel.typeValue(text)
            Keys.onReleased: (event) => {
                if (column.selected && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
                    column.dpiModel.commitEdit();
            }
            onActiveFocusChanged: {
                if (!activeFocus && column.selected)
                    column.dpiModel.commitEdit();
            }
        }
    }
}
