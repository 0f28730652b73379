list(APPEND PELMAR_UI_SCREEN_QML_FILES
    maintenance/MaintenanceScreen.qml
    maintenance/MaintenanceRow.qml
    maintenance/RestoreDialog.qml
    # The dialogs' footer button, shared with the profiles panel.
    controls/DialogButton.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    maintenance/MaintenanceModel.h maintenance/MaintenanceModel.cpp)
