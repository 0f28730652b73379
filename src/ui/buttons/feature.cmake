list(APPEND PELMAR_UI_SCREEN_QML_FILES
    buttons/ButtonScreen.qml
    buttons/MousePicture.qml
    buttons/ButtonHotspot.qml
    buttons/AssignmentPanel.qml
    buttons/KeyCatalogueList.qml
    buttons/KeyCodeDragSource.qml
    buttons/RestoreAllDialog.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    buttons/ButtonScreenModel.h buttons/ButtonScreenModel.cpp
    buttons/MousePictureBox.h buttons/MousePictureBox.cpp)
list(APPEND PELMAR_UI_SCREEN_RESOURCES
    assets/svgs/icon_error.svg
    assets/svgs/chevron-up.svg)
