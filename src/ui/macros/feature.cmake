list(APPEND PELMAR_UI_SCREEN_QML_FILES macros/MacroTab.qml macros/MacroViews.qml)
