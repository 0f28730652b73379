import QtQuick
import QtQuick.Layouts
import Pelmar

// The full panel: sleep, report rate, key debounce and lift-off distance at
// the left; sensor options, eSports mode and scroll direction at the right.
GridLayout {
    id: panel
    required property DeviceSession session
    readonly property PerformanceModel model: fullModel

    objectName: "performanceFull"
    columns: 2
    columnSpacing: 24

    PerformanceModel {
        id: fullModel
        session: panel.session
        full: true
    }

    ColumnLayout {
        Layout.preferredWidth: (panel.width - panel.columnSpacing) / 2
        Layout.alignment: Qt.AlignTop
        spacing: 24
        SleepCard { model: fullModel }
        PollingRateCard { model: fullModel }
        SettingCard {
            id: debounceCard
            title: { I18n.revision; return I18n.plain("keyDebounceTime") + "（" + I18n.plain("milliseconds") + "）" }
            description: { I18n.revision; return I18n.plain("keyDebounceTimeTip") }
            ValueSlider {
                objectName: "debounceSlider"
                Layout.fillWidth: true
                from: 0
                to: 20
                shownValue: fullModel.debounceValue
                fill: "#0066FF"
                unit: { I18n.revision; return I18n.plain("milliseconds") }
                accessibleName: debounceCard.title
                // Every value passed while dragging is written.
                onDragged: (value) => { if (value !== fullModel.debounceValue) fullModel.changeDebounce(value); }
            }
        }
        ChoiceCard {
            name: "liftOff"
            spacing: 24
            title: { I18n.revision; return I18n.plain("lODSilentHeight") }
            description: { I18n.revision; return I18n.plain("lODSilentHeightTip") }
            choices: [{ code: 0, text: "1mm" }, { code: 1, text: "2mm" }]
            chosen: fullModel.lodChoice
            onChooseRequested: (code) => fullModel.chooseLiftOff(code)
        }
    }
    ColumnLayout {
        Layout.preferredWidth: (panel.width - panel.columnSpacing) / 2
        Layout.alignment: Qt.AlignTop
        spacing: 24
        SettingCard {
            title: { I18n.revision; return I18n.plain("sensorSetting") }
            SwitchRow {
                objectName: "sensorRipple"
                title: { I18n.revision; return I18n.plain("rippleControl") }
                description: { I18n.revision; return I18n.plain("rippleControlTip") }
                on: fullModel.sensorStates[0]
                onToggleRequested: fullModel.toggleSensor(0)
            }
            SwitchRow {
                objectName: "sensorLine"
                title: { I18n.revision; return I18n.plain("lineCorrection") }
                description: { I18n.revision; return I18n.plain("lineCorrectionTip") }
                on: fullModel.sensorStates[1]
                onToggleRequested: fullModel.toggleSensor(1)
            }
            SwitchRow {
                objectName: "sensorMotionSync"
                title: "Motion Sync"
                description: { I18n.revision; return I18n.plain("motionSyncTip") }
                on: fullModel.sensorStates[2]
                last: true
                onToggleRequested: fullModel.toggleSensor(2)
            }
        }
        SettingCard {
            title: { I18n.revision; return I18n.plain("modeSetting") }
            SwitchRow {
                objectName: "esportsSwitch"
                title: { I18n.revision; return I18n.plain("esportsMode") }
                description: { I18n.revision; return I18n.plain("esportsModeTip") }
                on: fullModel.esports
                last: true
                onToggleRequested: fullModel.toggleEsports()
            }
        }
        ScrollCard { model: fullModel }
    }
}
