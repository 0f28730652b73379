import QtQuick

// Keeps the item with the keyboard focus in view inside `flickable`: when the
// focus moves to an item inside it, the flickable scrolls the least distance
// that shows the whole item (its top, when it is taller than the view).
// Place it anywhere in the window; it draws nothing.
Item {
    id: keeper

    required property Flickable flickable
    // Space kept between the item and the view's edge.
    property real margin: 12

    width: 0
    height: 0

    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() {
            keeper.show(keeper.Window.activeFocusItem);
        }
    }

    function contains(item) {
        for (let up = item; up; up = up.parent) {
            if (up === flickable.contentItem)
                return true;
        }
        return false;
    }

    function show(item) {
        if (!item || !flickable || !contains(item))
            return;
        const area = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height);
        const top = flickable.originY;
        const bottom = Math.max(top, top + flickable.contentHeight - flickable.height);
        let y = flickable.contentY;
        if (area.y + area.height + margin > y + flickable.height)
            y = area.y + area.height + margin - flickable.height;
        if (area.y - margin < y)
            y = area.y - margin;
        flickable.contentY = Math.max(top, Math.min(bottom, y));
    }
}
