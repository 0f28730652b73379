import QtQuick
import QtQuick.Controls.Basic

// An item of a Menu that a screen reader can choose: Press triggers it like
// a click, and a checkable item shows `checked` as the screen binds it, its
// Toggle triggering it too, instead of Qt's own Toggle, which only flips the
// mark. Qt Quick 6.4 offers no Press on menu items at all.
MenuItem {
    id: item

    checkable: false
    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    Accessible.onPressAction: item.activate()
    Accessible.onToggleAction: item.activate()
    Keys.onReturnPressed: item.activate()
    Keys.onEnterPressed: item.activate()

    function activate() {
        if (enabled)
            triggered();
    }
}
