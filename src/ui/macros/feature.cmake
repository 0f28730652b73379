list(APPEND PELMAR_UI_SCREEN_QML_FILES
    macros/MacroTab.qml
    macros/MacroRow.qml
    macros/MacroViews.qml
    macros/MacroViewButton.qml
    macros/MacroIconButton.qml
    macros/MacroNameEditor.qml
    macros/MacroNamingPage.qml
    macros/MacroTypePage.qml
    macros/MacroTypeCard.qml
    macros/MacroResetConfirmation.qml
    macros/MacroExitDialog.qml
    macros/MacroViewNotice.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    macros/MacroTabModel.h macros/MacroTabModel.cpp
    macros/MacroViewModel.h macros/MacroViewModel.cpp)
list(APPEND PELMAR_UI_SCREEN_RESOURCES
    assets/svgs/macroview_edit.svg
    assets/svgs/macroview_delete.svg
    assets/svgs/macroview_pen.svg
    assets/svgs/macroview_check.svg
    assets/svgs/macroview_close.svg
    assets/svgs/macroview_plus.svg
    assets/svgs/macroview_type_0.svg
    assets/svgs/macroview_type_2.svg
    assets/svgs/macroview_type_3.svg
    assets/svgs/macroview_type_4.svg)
