import QtQuick
import QtQuick.Templates as T
import Pelmar

// A check box or switch whose state belongs to a model (RadioChoice is the
// radio button). It shows `checked` as the screen binds it and never changes
// it itself: a click, Space, Enter and a screen reader's Toggle or Press all
// emit `clicked`, and the screen asks its model for the change there. Qt's
// own check boxes answer Toggle by setting `checked` without a click, which
// showed a choice that never reached the mouse. Not checkable, so Qt Quick
// would call it a push button; it declares itself a check box.
T.CheckBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding,
                            implicitIndicatorWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6
    checkable: false
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    // Set these rather than Accessible.name and Accessible.role (see
    // ActionButton).
    property string accessibleName: text
    property int accessibleRole: Accessible.CheckBox

    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: control.checked
    Accessible.onPressAction: control.activate()
    Accessible.onToggleAction: control.activate()
    Keys.onReturnPressed: control.activate()
    Keys.onEnterPressed: control.activate()

    function activate() {
        if (enabled)
            clicked();
    }
}
