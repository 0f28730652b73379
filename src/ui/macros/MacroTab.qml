import QtQuick
import Pelmar

// The Macro tab of the button screen's assignment panel; stands in until it
// is built. `views` is the page's MacroViews, where macros are created and
// edited.
Item {
    required property QtObject session
    property Item views: null
}
