import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelmar

// The full-window macro views, over the whole settings page: the creation
// view (name, type, editor) and the edit view of one macro. Shows nothing
// while no view is open. The Macro tab opens them:
//     views.openCreation()
//     views.openEdit(number)
// While open they are the window's top overlay: what they cover is inert,
// Tab stays inside, and a back gesture asks as the Exit button does.
Item {
    id: views

    required property DeviceSession session
    // The page content under the views.
    property Item covers: null

    // A message of the views (saved, reset...). The page shows it, so that
    // the one a closing view gives ("Save and exit") is seen too.
    signal notice(string text)
    readonly property alias model: macroViewModel
    readonly property bool isOpen: macroViewModel.isOpen
    readonly property bool creating: macroViewModel.creating

    function openCreation() {
        macroViewModel.openCreation();
    }
    function openEdit(number) {
        return macroViewModel.openEdit(number);
    }

    visible: macroViewModel.isOpen

    OverlayStack.open: macroViewModel.isOpen
    OverlayStack.covers: views.covers
    OverlayStack.onBackRequested: {
        if (!macroViewModel.recording)
            macroViewModel.exit();
    }

    MacroViewModel {
        id: macroViewModel
        session: views.session
        onNotice: text => views.notice(text)
    }

    // Nothing under the views takes the pointer or the keyboard while open.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.9)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    FocusScope {
        id: content
        objectName: "macroViewContent"
        anchors.fill: parent
        focus: views.isOpen
        Accessible.role: Accessible.Pane
        Accessible.name: {
            I18n.revision;
            return I18n.plain(views.creating ? "a11yMacroCreationView" : "a11yMacroEditView");
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Header: the name on the left, the buttons on the right.
            Item {
                objectName: "macroViewHeader"
                Layout.fillWidth: true
                Layout.preferredHeight: headerRow.implicitHeight + 32

                RowLayout {
                    id: headerRow
                    anchors.fill: parent
                    anchors.leftMargin: 40
                    anchors.rightMargin: 40
                    anchors.topMargin: 16
                    anchors.bottomMargin: 16
                    spacing: 12

                    MacroNameEditor {
                        viewModel: macroViewModel
                        visible: macroViewModel.headerShown
                        enabled: !macroViewModel.recording
                    }

                    Item { Layout.fillWidth: true }

                    MacroViewButton {
                        objectName: "macroSave"
                        visible: macroViewModel.headerShown
                        enabled: !macroViewModel.recording
                        text: { I18n.revision; return I18n.plain("save") }
                        textColor: "#FF5019"
                        borderColor: "#FF5019"
                        onClicked: macroViewModel.save()
                    }
                    MacroViewButton {
                        id: resetButton
                        objectName: "macroReset"
                        visible: macroViewModel.headerShown
                        enabled: !macroViewModel.recording
                        text: { I18n.revision; return I18n.plain("reset") }
                        fillColor: "black"
                        onClicked: resetConfirmation.open()

                        MacroResetConfirmation {
                            id: resetConfirmation
                            y: resetButton.height + 8
                            x: 0
                            onConfirmed: macroViewModel.resetActions()
                        }
                    }
                    MacroViewButton {
                        objectName: "macroExit"
                        enabled: !macroViewModel.recording
                        text: { I18n.revision; return I18n.plain("exitMacro") }
                        fillColor: views.creating ? "#FF5019" : "transparent"
                        borderColor: views.creating ? "#FF5019" : "white"
                        onClicked: macroViewModel.exit()
                    }
                }

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: "#eeeeee"
                }
            }

            Loader {
                id: body
                objectName: "macroViewBody"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: views.isOpen
                sourceComponent: macroViewModel.pageName === "naming" ? namingPage
                    : macroViewModel.pageName === "type" ? typePage
                    : editorPage
            }
        }
    }

    Component {
        id: namingPage
        MacroNamingPage { viewModel: macroViewModel }
    }

    Component {
        id: typePage
        MacroTypePage {
            viewModel: macroViewModel
            hasMacroType4: views.session !== null && views.session.hasMacroType4
        }
    }

    Component {
        id: editorPage
        Item {
            MacroEditor {
                id: editor
                objectName: "macroEditor"
                anchors.fill: parent
                anchors.margins: 40
                hasMacroType4: views.session ? views.session.hasMacroType4 : false
                recordingScope: content
                macro: macroViewModel.workingMacro
                onEdited: changed => macroViewModel.takeEdited(changed)
            }
            Binding {
                target: macroViewModel
                property: "recording"
                value: editor.recording
            }
            Connections {
                target: macroViewModel
                function onClosing() { editor.endRecording() }
            }
        }
    }

    MacroExitDialog {
        viewModel: macroViewModel
    }
}
