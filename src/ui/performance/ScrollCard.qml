import QtQuick
import Pelmar

// Scroll direction: forward or reverse.
ChoiceCard {
    required property PerformanceModel model
    name: "scroll"
    title: { I18n.revision; return I18n.plain("rollerDirection") }
    description: { I18n.revision; return I18n.plain("rollerDirectionTip") }
    choices: { I18n.revision; return [{ code: 0, text: I18n.plain("forwardDirection") },
                                      { code: 1, text: I18n.plain("reverseDirection") }] }
    chosen: model.scrollChoice
    onChooseRequested: (code) => model.chooseScroll(code)
}
