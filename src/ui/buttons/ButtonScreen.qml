import QtQuick
import Pelmar

// Stands in for the screen until it is built.
TabPlaceholder {
    required property QtObject session
    // The page's full-window macro views, for the Macro tab of the panel.
    property Item macroViews: null
    titleKey: "keySetting"
}
