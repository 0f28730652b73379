list(APPEND PELMAR_UI_SCREEN_QML_FILES
    profiles/ProfilesPanel.qml
    profiles/ProfileRow.qml
    profiles/ProfileRowMenu.qml
    profiles/PanelDialog.qml
    profiles/ProfileNameField.qml
    profiles/CreateProfileDialog.qml
    profiles/RenameProfileDialog.qml
    profiles/DeleteProfileDialog.qml
    profiles/LinkApplicationDialog.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    profiles/ProfilePanelModel.h profiles/ProfilePanelModel.cpp
    profiles/ApplicationIcon.h profiles/ApplicationIcon.cpp)
list(APPEND PELMAR_UI_SCREEN_RESOURCES
    assets/svgs/profile_plus.svg
    assets/svgs/profile_import.svg)
