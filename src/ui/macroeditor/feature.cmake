list(APPEND PELMAR_UI_SCREEN_QML_FILES macroeditor/MacroEditor.qml)
