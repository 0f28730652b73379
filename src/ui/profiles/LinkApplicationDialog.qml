import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Pelmar

// Links a profile to an application: one of those with windows open now, or
// any executable picked with the file dialog. Where the desktop does not
// tell which window is in front, it says so and offers nothing.
PanelDialog {
    id: dialog

    required property ProfilePanelModel model
    property int position: -1
    property string profileName
    property var applications: []

    objectName: "linkApplicationDialog"
    width: Math.min(560, parent ? parent.width - 80 : 560)
    nearTop: true
    closeButton: true
    titleText: { I18n.revision; return I18n.plain("linkDialogTitle", { profile: dialog.profileName }) }

    function openFor(index, name) {
        position = index;
        profileName = name;
        applications = model.followsApplications ? model.openApplications(index) : [];
        open();
    }

    function link(executable, windowClass) {
        if (model.linkApplication(position, executable, windowClass))
            close();
    }

    onOpened: {
        const first = appRepeater.itemAt(0);
        (first ? first : (chooseButton.visible ? chooseButton : cancelButton)).forceActiveFocus();
    }

    contentItem: Column {
        spacing: 12

        Text {
            objectName: "linkTip"
            width: parent.width
            text: {
                I18n.revision;
                return I18n.plain(dialog.model.followsApplications ? "linkDialogTip" : "linkUnsupportedDesktop");
            }
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            visible: dialog.model.followsApplications
            width: parent.width
            text: { I18n.revision; return I18n.plain(dialog.applications.length > 0 ? "linkOpenApplications"
                                                                                    : "linkNoOpenApplications") }
            textFormat: Text.PlainText
            color: "#A0AEC0"
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }

        Column {
            objectName: "openApplications"
            visible: dialog.model.followsApplications
            width: parent.width
            spacing: 4
            Accessible.role: Accessible.List
            Accessible.name: { I18n.revision; return I18n.plain("linkOpenApplications") }

            Repeater {
                id: appRepeater
                model: dialog.applications
                delegate: AbstractButton {
                    id: appButton
                    required property var modelData
                    required property int index
                    objectName: "openApplication_" + index
                    width: parent.width
                    height: 36
                    activeFocusOnTab: true
                    text: modelData.windowClass && modelData.windowClass !== modelData.label
                          ? modelData.label + "  (" + modelData.windowClass + ")" : modelData.label
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Keys.onUpPressed: { const item = appRepeater.itemAt(index - 1); if (item) item.forceActiveFocus(); }
                    Keys.onDownPressed: { const item = appRepeater.itemAt(index + 1); if (item) item.forceActiveFocus(); }
                    onClicked: dialog.link(modelData.executable, modelData.windowClass)
                    contentItem: Text {
                        text: appButton.text
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 12
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        radius: 6
                        color: appButton.hovered ? "#4a5568" : "#1A202C"
                        border.width: appButton.visualFocus ? 2 : 0
                        border.color: Theme.primaryColor
                    }
                }
            }
        }
    }

    DialogButton {
        id: chooseButton
        objectName: "linkChooseExecutable"
        visible: dialog.model.followsApplications
        implicitWidth: 200
        text: { I18n.revision; return I18n.plain("linkChooseExecutable") }
        onClicked: executableDialog.open()
    }
    DialogButton {
        id: cancelButton
        objectName: "linkCancel"
        implicitWidth: 120
        text: { I18n.revision; return I18n.plain("cancel") }
        outline: true
        onClicked: dialog.close()
    }

    FileDialog {
        id: executableDialog
        objectName: "executableFileDialog"
        title: { I18n.revision; return I18n.plain("linkChooseExecutable") }
        fileMode: FileDialog.OpenFile
        currentFolder: "file:///usr/bin"
        onAccepted: if (dialog.model.linkExecutable(dialog.position, selectedFile)) dialog.close()
    }
}
