list(APPEND PELMAR_UI_SCREEN_QML_FILES buttons/ButtonScreen.qml)
