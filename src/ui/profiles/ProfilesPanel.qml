import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls.impl
import QtQuick.Dialogs
import Pelmar

// The configuration profiles of the sidebar: Create and Import, then one row
// per profile. The file dialogs only pick a file; the model does the rest.
Item {
    id: panel

    objectName: "profilesPanel"
    required property DeviceSession session
    readonly property alias model: profiles

    ProfilePanelModel {
        id: profiles
        session: panel.session
    }

    // Focus moves between rows with the arrow keys.
    function focusRow(index) {
        const row = rowRepeater.itemAt(Math.max(0, Math.min(rowRepeater.count - 1, index)));
        if (row)
            row.forceActiveFocus();
    }

    // The rows are made anew whenever the list changes (activating a profile
    // changes it twice). The row at the position that had the keyboard focus,
    // or the last one when the list got shorter, takes it back, on the same
    // part of the row, unless the focus went somewhere else meanwhile.
    property var refocus: null

    function restoreFocus() {
        const wanted = refocus;
        refocus = null;
        if (!wanted || rowRepeater.count === 0 || !focusIsLost())
            return;
        rowRepeater.itemAt(Math.min(wanted.row, rowRepeater.count - 1)).takeFocus(wanted.onMore);
    }

    // Whether the focus fell back to one of the panel's ancestors (or to no
    // item at all), as it does when the item holding it goes away.
    function focusIsLost() {
        const focused = Window.activeFocusItem;
        if (!focused)
            return true;
        for (let item = panel.parent; item; item = item.parent) {
            if (item === focused)
                return true;
        }
        return false;
    }

    function openExport(index) {
        exportDialog.position = index;
        exportDialog.currentFolder = profiles.suggestedExportFolder();
        exportDialog.selectedFile = profiles.suggestedExportFile(index);
        exportDialog.open();
    }

    Column {
        anchors.fill: parent

        Item {
            objectName: "profileButtons"
            width: parent.width
            height: 40 + 2 * 14

            ActionButton {
                id: createButton
                objectName: "createProfileButton"
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                width: 96
                height: 40
                enabled: profiles.canAdd
                text: { I18n.revision; return I18n.plain("createConfig") }
                font.family: Theme.fontFamily
                font.pixelSize: 14
                icon.source: "../assets/svgs/profile_plus.svg"
                icon.width: 16
                icon.height: 16
                icon.color: "white"
                contentItem: IconLabel {
                    spacing: 4
                    display: AbstractButton.TextBesideIcon
                    icon: createButton.icon
                    text: createButton.text
                    font: createButton.font
                    color: "white"
                }
                background: Rectangle {
                    radius: 8
                    color: createButton.hovered && createButton.enabled ? Theme.primaryButtonHover
                                                                          : Theme.primaryButtonBackground
                    opacity: createButton.enabled ? 1 : 0.4
                    border.width: createButton.visualFocus ? 2 : 0
                    border.color: "white"
                }
                onClicked: createDialog.openEmpty()
            }

            ActionButton {
                id: importButton
                objectName: "importProfileButton"
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                width: 96
                height: 40
                enabled: profiles.canAdd
                text: { I18n.revision; return I18n.plain("import") }
                font.family: Theme.fontFamily
                font.pixelSize: 14
                icon.source: "../assets/svgs/profile_import.svg"
                icon.width: 16
                icon.height: 16
                icon.color: "white"
                contentItem: IconLabel {
                    spacing: 4
                    display: AbstractButton.TextBesideIcon
                    icon: importButton.icon
                    text: importButton.text
                    font: importButton.font
                    color: "white"
                }
                background: Rectangle {
                    radius: 8
                    color: importButton.hovered && importButton.enabled ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                    border.width: importButton.visualFocus ? 2 : 1
                    border.color: importButton.visualFocus ? "white" : "#D7DEE3"
                    opacity: importButton.enabled ? 1 : 0.4
                }
                // The pointer shows the refusal while the list is full.
                HoverHandler {
                    enabled: !importButton.enabled
                    cursorShape: Qt.ForbiddenCursor
                }
                onClicked: importDialog.open()
            }
        }

        Column {
            objectName: "profileList"
            width: parent.width
            Accessible.role: Accessible.List
            Accessible.name: { I18n.revision; return I18n.plain("a11yProfileList") }

            Repeater {
                id: rowRepeater
                model: profiles.rows
                onItemRemoved: (index, item) => {
                    if ((item.activeFocus || item.moreHasFocus) && !panel.refocus) {
                        panel.refocus = { row: index, onMore: item.moreHasFocus };
                        Qt.callLater(panel.restoreFocus);
                    }
                }
                delegate: ProfileRow {
                    required property var modelData
                    required property int index
                    width: panel.width
                    position: index
                    name: modelData.displayName
                    active: modelData.active
                    busy: profiles.busy
                    links: modelData.links
                    onActivated: profiles.activate(index)
                    onStepRequested: step => panel.focusRow(index + step)
                    onRenameRequested: renameDialog.openFor(index, profiles.storedName(index))
                    onExportRequested: panel.openExport(index)
                    onLinkRequested: linkDialog.openFor(index, modelData.displayName)
                    onUnlinkRequested: application => profiles.unlinkApplication(index, application)
                    onDeleteRequested: {
                        if (profiles.requestDelete(index))
                            deleteDialog.openFor(index, profiles.storedName(index));
                    }
                }
            }
        }
    }

    CreateProfileDialog {
        id: createDialog
        model: profiles
    }

    RenameProfileDialog {
        id: renameDialog
        model: profiles
    }

    DeleteProfileDialog {
        id: deleteDialog
        model: profiles
    }

    LinkApplicationDialog {
        id: linkDialog
        model: profiles
    }

    FileDialog {
        id: importDialog
        objectName: "importFileDialog"
        title: { I18n.revision; return I18n.plain("import") }
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON (*.json)"]
        onAccepted: profiles.importFile(selectedFile)
    }

    FileDialog {
        id: exportDialog
        objectName: "exportFileDialog"
        property int position: -1
        title: { I18n.revision; return I18n.plain("export") }
        fileMode: FileDialog.SaveFile
        // Qt's own file dialog keeps "Open" on its button in every mode.
        acceptLabel: { I18n.revision; return I18n.plain("save") }
        nameFilters: ["JSON (*.json)"]
        defaultSuffix: "json"
        onAccepted: profiles.exportProfile(position, selectedFile)
    }
}
