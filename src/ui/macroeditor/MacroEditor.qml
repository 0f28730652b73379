import QtQuick
import Pelmar

// The working area in which one macro is built: type, standard delay,
// recording and the action list. Stands in until it is built.
//
// The owner gives it the macro and keeps what it reports:
//     MacroEditor {
//         session: page.session          // for hasMacroType4
//         macro: view.workingMacro       // { name, type, actions } as stored
//         onEdited: changed => view.workingMacro = changed
//     }
// `recording` is true while live recording is on; endRecording() stops it
// (the owner calls it when its view closes).
Item {
    id: editor

    required property QtObject session
    property var macro: ({ name: "", type: -1, actions: [] })
    readonly property bool recording: false

    // The whole changed record, after every change of type or actions.
    signal edited(var changed)

    function endRecording() {}
}
