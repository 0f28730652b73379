import QtQuick
import QtQuick.Templates as T
import Pelmar

// A radio button whose choice belongs to a model: ChoiceButton's rules on
// the radio button template, so that a screen reader is told it is one.
T.RadioButton {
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

    // Set this rather than Accessible.name (see ActionButton).
    property string accessibleName: text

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
