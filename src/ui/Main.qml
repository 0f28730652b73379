import QtQuick
import Pelmar

// The program's one window. The host finds it by its object name "main".
Window {
    id: window

    objectName: "main"
    title: "Pelmar"
    width: 1550
    height: 810
    visible: true
    color: Theme.pageBackground

    readonly property alias router: appRouter
    readonly property alias currentPage: pageView.item

    Router {
        id: appRouter
        objectName: "router"
    }

    // Dialogs, menus and full-window views over the page: they hold the
    // keyboard, take the back gestures first and give the focus back.
    OverlayStack {
        id: overlays
        objectName: "overlays"
        window: window
        page: pageView
    }

    // Back through the history from every page, unless an overlay takes the
    // gesture (a dialog closes, a view asks what to do with unsaved work).
    function goBack() {
        if (!overlays.back())
            appRouter.back();
    }

    // Each history step gets a fresh page object, as a page load would; the
    // previous page (and whatever it owns) goes first.
    Loader {
        id: pageView
        objectName: "pageView"
        anchors.fill: parent
        focus: true

        // Keys that reach the page, not a window shortcut: a control that
        // wants Escape (a field, a key being chosen) has it first, and a
        // popup's own Escape closes it without reaching the page.
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape
                    || (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier)) {
                event.accepted = true;
                window.goBack();
            }
        }
    }

    // Pages are loaded by address, not declared here: a page's QML (and all
    // it uses, the settings page's tabs above all) is compiled only when the
    // page is first shown, so start-up pays for the home screen alone.
    function pageSource(page) {
        switch (page) {
        case Router.Settings:
            return "settings/SettingsScreen.qml";
        case Router.NotFound:
            return "pages/NotFoundPage.qml";
        default:
            return "home/HomeScreen.qml";
        }
    }

    function showCurrentPage() {
        pageView.source = "";
        pageView.setSource(pageSource(appRouter.page), { router: appRouter });
    }

    Connections {
        target: appRouter
        function onCurrentChanged() { window.showCurrentPage() }
    }
    Component.onCompleted: showCurrentPage()

    Connections {
        target: LinkOpener
        function onInterfaceLinkActivated(address) { appRouter.navigate(address) }
    }

    MouseArea {
        objectName: "backButtonArea"
        anchors.fill: parent
        z: 1000
        acceptedButtons: Qt.BackButton
        onClicked: window.goBack()
    }
}
