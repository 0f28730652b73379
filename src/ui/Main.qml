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

    // Each history step gets a fresh page object, as a page load would; the
    // previous page (and whatever it owns) goes first.
    Loader {
        id: pageView
        objectName: "pageView"
        anchors.fill: parent
        focus: true

        // Back through the history from every page. Keys that reach the page,
        // not a window shortcut: an open dialog holds the focus, so its own
        // Escape closes it instead of taking the user off the page under it.
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Escape
                    || (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier)) {
                event.accepted = true;
                appRouter.back();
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
        onClicked: appRouter.back()
    }
}
