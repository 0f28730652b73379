import QtQuick
import QtQuick.Templates as T

// The push control every screen builds its buttons, hotspots, cards, tabs and
// rows from. A click, Space, Enter or Return and a screen reader's Press all
// end in `clicked`, and none of them does anything while the control is
// disabled. Qt Quick's own controls leave the accessibility Press unanswered,
// so a control that is not built on this one does nothing for a screen
// reader, voice control or switch access.
T.AbstractButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    // What a screen reader calls it. Types built on this one and their uses
    // set this rather than Accessible.name, so that the name is set at one
    // level only.
    property string accessibleName: text
    // What a screen reader is told it is, when not a push button (a tab, a
    // list row). Qt Quick 6.4 tells the template's role whatever
    // Accessible.role says; the program's accessibility layer reads this.
    property int accessibleRole: Accessible.NoRole

    Accessible.name: accessibleName
    Accessible.onPressAction: control.activate()
    Keys.onReturnPressed: control.activate()
    Keys.onEnterPressed: control.activate()

    // What a click does, for the keys and the accessibility actions.
    function activate() {
        if (enabled)
            clicked();
    }
}
