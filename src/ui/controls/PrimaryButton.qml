import QtQuick
import Pelmar

// The primary button of every screen. Built from plain items rather than
// Qt Quick Controls: the home screen shows it in its first frame, and the
// Controls import cost that frame about 18 ms and the program about 5 MB when
// it was measured. A click, Space or a screen reader's press clicks it; Tab
// reaches it.
Item {
    id: control

    property string text
    property font font: Qt.font({ family: Theme.fontFamily, pixelSize: Theme.fontPixelSize })
    property real leftPadding: Theme.primaryButtonPadding
    property real rightPadding: Theme.primaryButtonPadding
    property real topPadding: 8
    property real bottomPadding: 8
    readonly property real availableWidth: Math.max(0, width - leftPadding - rightPadding)
    readonly property real availableHeight: Math.max(0, height - topPadding - bottomPadding)
    readonly property bool hovered: hover.hovered
    readonly property bool pressed: tap.pressed
    // Focus only ever comes from the keyboard (a click does not take it), so
    // whenever the button has it, it is shown.
    readonly property bool visualFocus: activeFocus

    property Item contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.primaryButtonText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    signal clicked()

    implicitWidth: Math.max(background.implicitWidth, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(background.implicitHeight, contentItem.implicitHeight + topPadding + bottomPadding)

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onSpacePressed: control.clicked()

    Rectangle {
        id: background
        anchors.fill: parent
        implicitHeight: 40
        radius: Theme.primaryButtonRadius
        color: control.hovered ? Theme.primaryButtonHover : Theme.primaryButtonBackground
        opacity: control.enabled ? 1 : 0.4
        Behavior on color {
            ColorAnimation { duration: Theme.primaryButtonTransitionMs }
        }
    }

    // Shown while the keyboard has put the focus here.
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: Theme.primaryButtonRadius + 3
        color: "transparent"
        border.color: Theme.orange500
        border.width: 2
        visible: control.visualFocus
    }

    Item {
        id: contentArea
        x: control.leftPadding
        y: control.topPadding
        width: control.availableWidth
        height: control.availableHeight
    }

    // The content item takes the place a control gives it: inside the padding.
    function placeContent() {
        if (!contentItem)
            return;
        contentItem.parent = contentArea;
        contentItem.width = Qt.binding(() => contentArea.width);
        contentItem.height = Qt.binding(() => contentArea.height);
    }
    onContentItemChanged: placeContent()
    Component.onCompleted: placeContent()

    HoverHandler {
        id: hover
    }
    TapHandler {
        id: tap
        onTapped: control.clicked()
    }
}
