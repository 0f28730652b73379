list(APPEND PELMAR_UI_SCREEN_QML_FILES
    maintenance/MaintenanceScreen.qml
    maintenance/MaintenanceRow.qml
    maintenance/RestoreDialog.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    maintenance/MaintenanceModel.h maintenance/MaintenanceModel.cpp)
