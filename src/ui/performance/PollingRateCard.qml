import QtQuick
import Pelmar

// Report rate in Hz. The basic panel on the cable shows a single "1000".
SettingCard {
    id: card
    required property PerformanceModel model

    title: { I18n.revision; return I18n.plain("pollingRateSetting") + "（Hz）" }
    description: { I18n.revision; return I18n.plain("pollingTip") }

    OptionRadios {
        name: "polling"
        choices: card.model.fixedCableRate ? [{ code: 3, text: "1000" }]
                                           : [{ code: 0, text: "125" }, { code: 1, text: "250" },
                                              { code: 2, text: "500" }, { code: 3, text: "1000" }]
        chosen: card.model.fixedCableRate ? 3 : card.model.pollingChoice
        onChooseRequested: (code) => card.model.choosePolling(code)
    }
}
