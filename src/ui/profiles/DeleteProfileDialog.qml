import QtQuick
import QtQuick.Controls.Basic
import Pelmar

// Asks before a profile is deleted, naming it as stored.
PanelDialog {
    id: dialog

    required property ProfilePanelModel model
    property int position: -1
    property string profileName

    objectName: "deleteProfileDialog"
    width: Math.min(560, parent ? parent.width - 80 : 560)
    nearTop: true
    titleText: { I18n.revision; return I18n.plain("delConfigFile") }
    titleAlignment: Text.AlignHCenter

    function openFor(index, storedName) {
        position = index;
        profileName = storedName;
        open();
    }

    onOpened: cancelButton.forceActiveFocus()

    contentItem: Text {
        objectName: "deleteQuestion"
        textFormat: Text.RichText
        text: {
            I18n.revision;
            return I18n.rich("sureDelPre") + "<span style=\"font-size:16px; font-weight:bold\">" + dialog.profileName.replace(/&/g, "&amp;")
                .replace(/</g, "&lt;").replace(/>/g, "&gt;") + "</span>" + I18n.rich("sureDelAfter");
        }
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: I18n.plain("sureDelPre") + dialog.profileName + I18n.plain("sureDelAfter")
    }

    DialogButton {
        objectName: "deleteConfirm"
        implicitWidth: 100
        text: { I18n.revision; return I18n.plain("delete") }
        fill: "#E53E3E"
        hoverFill: "#C53030"
        onClicked: {
            dialog.model.deleteProfile(dialog.position);
            dialog.close();
        }
    }
    DialogButton {
        id: cancelButton
        objectName: "deleteCancel"
        implicitWidth: 100
        text: { I18n.revision; return I18n.plain("cancel") }
        outline: true
        onClicked: dialog.close()
    }
}
