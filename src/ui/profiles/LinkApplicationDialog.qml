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
    readonly property var applications: model.openApplications

    objectName: "linkApplicationDialog"
    width: Math.min(560, parent ? parent.width - 80 : 560)
    nearTop: true
    closeButton: true
    titleText: { I18n.revision; return I18n.plain("linkDialogTitle", { profile: dialog.profileName }) }

    // The list may come after the dialog opened (the compositor is asked).
    function openFor(index, name) {
        position = index;
        profileName = name;
        if (model.followsApplications)
            model.listOpenApplications(index);
        open();
    }

    function link(executable, windowClass) {
        if (model.linkApplication(position, executable, windowClass))
            close();
    }

    // The file the picker returned: linked and closed, or the model says why not.
    function linkPicked(file) {
        if (model.linkExecutable(position, file))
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
            objectName: "openApplicationsState"
            text: {
                I18n.revision;
                return I18n.plain(dialog.model.listingApplications ? "linkListingApplications"
                                  : dialog.applications.length > 0 ? "linkOpenApplications" : "linkNoOpenApplications");
            }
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
                delegate: ActionButton {
                    id: appButton
                    required property var modelData
                    required property int index
                    objectName: "openApplication_" + index
                    width: parent.width
                    height: 40
                    leftPadding: 10
                    rightPadding: 10
                    // The desktop's name, and what the link holds where that says more.
                    readonly property string detail: {
                        const label = modelData.label;
                        const windowClass = modelData.windowClass;
                        const held = windowClass && windowClass.toLowerCase() !== label.toLowerCase()
                                     ? label + ", " + windowClass : label;
                        return held.toLowerCase() !== modelData.name.toLowerCase() ? held : "";
                    }
                    text: modelData.name
                    accessibleName: {
                        I18n.revision;
                        return I18n.plain("a11yLinkApplication", { app: appButton.detail ? appButton.text + " ("
                                                                                          + appButton.detail + ")"
                                                                                        : appButton.text });
                    }
                    Keys.onUpPressed: { const item = appRepeater.itemAt(index - 1); if (item) item.forceActiveFocus(); }
                    Keys.onDownPressed: { const item = appRepeater.itemAt(index + 1); if (item) item.forceActiveFocus(); }
                    onClicked: dialog.link(modelData.executable, modelData.windowClass)
                    contentItem: Item {
                        ApplicationIcon {
                            id: appIcon
                            objectName: "applicationIcon"
                            width: 24
                            height: 24
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            source: appButton.modelData.icon
                            Accessible.ignored: true
                        }
                        Text {
                            objectName: "applicationName"
                            anchors.left: appIcon.right
                            anchors.leftMargin: 10
                            anchors.right: detailText.visible ? detailText.left : parent.right
                            anchors.rightMargin: detailText.visible ? 8 : 0
                            anchors.verticalCenter: parent.verticalCenter
                            text: appButton.text
                            textFormat: Text.PlainText
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                        TextMetrics {
                            id: detailMetrics
                            font: detailText.font
                            text: detailText.text
                        }
                        Text {
                            id: detailText
                            objectName: "applicationDetail"
                            width: Math.min(Math.ceil(detailMetrics.advanceWidth) + 1, parent.width * 0.45)
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: appButton.detail !== ""
                            text: "(" + appButton.detail + ")"
                            textFormat: Text.PlainText
                            color: "#A0AEC0"
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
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
        // Room for the longer English text.
        implicitWidth: Math.max(200, implicitContentWidth + 48)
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
        onAccepted: dialog.linkPicked(selectedFile)
    }
}
