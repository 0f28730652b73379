import QtQuick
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
        ModelCheckBox {
            id: never
            objectName: "neverSleep"
            checked: card.model.neverSleep
            text: { I18n.revision; return I18n.plain("neverSleep") }
            // The box shows the model's flag; a click asks for the other one.
            onClicked: card.model.setNeverSleepChecked(!checked)
        }
    }
}
