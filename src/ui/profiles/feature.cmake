list(APPEND PELMAR_UI_SCREEN_QML_FILES profiles/ProfilesPanel.qml)
