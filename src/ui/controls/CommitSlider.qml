import QtQuick
import QtQuick.Controls.Basic

// A slider whose value is written once per gesture: when the pointer lets
// go, when an arrow key is let go (a key held down repeats the move, not the
// write), or at once for Home and End, which go to the ends. `value` stays
// bound to what its owner shows; the owner writes `committed` and shows the
// result.
Slider {
    id: slider

    signal committed(int value)

    activeFocusOnTab: true
    onPressedChanged: if (!pressed) committed(Math.round(value))
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                committed(Math.round(event.key === Qt.Key_Home ? from : to));
        }
    }
    // The slider lets go of its pressed state on any key release; the
    // releases of an auto-repeating key are not the user letting go.
    Keys.onReleased: (event) => event.accepted = event.isAutoRepeat
}
