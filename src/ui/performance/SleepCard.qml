import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// Sleep time in minutes, with "never sleep".
SettingCard {
    id: card
    required property PerformanceModel model

    title: { I18n.revision; return I18n.plain("sleepSetting") + "（" + I18n.plain("minute") + "）" }
    description: { I18n.revision; return I18n.plain("sleepTip") }

    Row {
        spacing: 32
        ValueSlider {
            objectName: "sleepSlider"
            width: 260
            from: 0
            to: 100
            shownValue: card.model.sleepValue
            fill: "#FF5019"
            unit: { I18n.revision; return I18n.plain("minute") }
            accessibleName: card.title
            onDragged: (value) => card.model.dragSleep(value)
            onReleased: (value) => card.model.releaseSleep(value)
        }
        CheckBox {
            id: never
            objectName: "neverSleep"
            checked: card.model.neverSleep
            activeFocusOnTab: true
            text: { I18n.revision; return I18n.plain("neverSleep") }
            font.family: Theme.fontFamily
            font.pixelSize: 13
            Accessible.role: Accessible.CheckBox
            Accessible.name: text
            contentItem: Text {
                leftPadding: never.indicator.width + never.spacing
                text: never.text
                font: never.font
                color: "white"
                verticalAlignment: Text.AlignVCenter
            }
            indicator: Rectangle {
                x: never.leftPadding
                y: (never.height - height) / 2
                implicitWidth: 16
                implicitHeight: 16
                radius: 3
                color: never.checked ? Theme.checkedFill : "transparent"
                border.width: never.visualFocus ? 2 : 1.5
                border.color: never.visualFocus ? "white" : (never.checked ? Theme.checkedFill : Qt.rgba(1, 1, 1, 0.7))
                Text {
                    anchors.centerIn: parent
                    text: "✓"
                    color: "white"
                    font.pixelSize: 12
                    visible: never.checked
                }
            }
            onToggled: card.model.setNeverSleepChecked(checked)
        }
    }
}
