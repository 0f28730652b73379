import QtQuick
import Pelmar

// A card with one row of radio options.
SettingCard {
    id: card
    property alias name: radios.name
    property alias choices: radios.choices
    property alias chosen: radios.chosen
    property alias spacing: radios.spacing
    signal chooseRequested(int code)

    OptionRadios {
        id: radios
        onChooseRequested: (code) => card.chooseRequested(code)
    }
}
