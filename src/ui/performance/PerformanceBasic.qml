import QtQuick
import QtQuick.Layouts
import Pelmar

// The basic panel: scroll direction and report rate at the left, sleep and
// wake-up at the right.
GridLayout {
    id: panel
    required property DeviceSession session
    readonly property PerformanceModel model: basicModel

    objectName: "performanceBasic"
    columns: 2
    columnSpacing: 24

    PerformanceModel {
        id: basicModel
        session: panel.session
        full: false
    }

    ColumnLayout {
        Layout.preferredWidth: (panel.width - panel.columnSpacing) / 2
        Layout.alignment: Qt.AlignTop
        spacing: 24
        ScrollCard { model: basicModel }
        PollingRateCard { model: basicModel }
    }
    ColumnLayout {
        Layout.preferredWidth: (panel.width - panel.columnSpacing) / 2
        Layout.alignment: Qt.AlignTop
        spacing: 24
        SleepCard { model: basicModel }
        ChoiceCard {
            name: "wakeup"
            title: { I18n.revision; return I18n.plain("wakeUp") }
            description: { I18n.revision; return I18n.plain("wakeUpTip") }
            choices: { I18n.revision; return [{ code: 0, text: I18n.plain("clickWakeUp") },
                                              { code: 1, text: I18n.plain("moveWakeUp") }] }
            chosen: basicModel.wakeupChoice
            onChooseRequested: (code) => basicModel.chooseWakeup(code)
        }
    }
}
