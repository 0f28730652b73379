list(APPEND PELMAR_UI_SCREEN_QML_FILES
    macroeditor/MacroEditor.qml
    macroeditor/MacroTypeButton.qml
    macroeditor/MacroRecordButton.qml
    macroeditor/MacroActionItem.qml
    macroeditor/MacroInsertButton.qml
    macroeditor/MousePictogram.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    macroeditor/KeyEventCode.h macroeditor/KeyEventCode.cpp
    macroeditor/MacroEditorModel.h macroeditor/MacroEditorModel.cpp
    macroeditor/MacroRecorder.h macroeditor/MacroRecorder.cpp)
list(APPEND PELMAR_UI_SCREEN_RESOURCES
    assets/svgs/arrow_up.svg
    assets/svgs/arrow_up_fill.svg
    assets/svgs/arrow_down.svg
    assets/svgs/arrow_down_fill.svg
    assets/svgs/clock.svg
    assets/svgs/play.svg
    assets/svgs/stop.svg
    assets/svgs/macro_type_0.svg
    assets/svgs/macro_type_2.svg
    assets/svgs/macro_type_3.svg
    assets/svgs/macro_type_4.svg)
