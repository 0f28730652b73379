import QtQuick
import Pelmar

// Stands in for a tab's screen until that screen exists.
Item {
    required property string titleKey

    Text {
        anchors.centerIn: parent
        text: { I18n.revision; return I18n.plain(parent.titleKey) + " · " + I18n.plain("comingSoon") }
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 16
    }
}
