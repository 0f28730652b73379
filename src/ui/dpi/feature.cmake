list(APPEND PELMAR_UI_SCREEN_QML_FILES
    dpi/DpiScreen.qml
    dpi/DpiLevelColumn.qml
    dpi/DpiSlider.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    dpi/DpiRules.h dpi/DpiRules.cpp
    dpi/DpiLevelToast.h dpi/DpiLevelToast.cpp
    dpi/DpiScreenModel.h dpi/DpiScreenModel.cpp)
list(APPEND PELMAR_UI_SCREEN_RESOURCES assets/svgs/restore.svg)
