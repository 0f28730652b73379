# The screens of the QML module: the home screen, the settings page frame,
# shared components (toasts), the demo controls and their images. Paths are
# relative to src/ui; the module's CMakeLists.txt takes these lists in.
set(PELMAR_UI_SCREEN_QML_FILES
    components/ToastOverlay.qml
    components/Toast.qml
    components/StatusGlyph.qml
    home/HomeScreen.qml
    home/LanguageMenu.qml
    home/LanguageMenuPopup.qml
    home/AddDeviceButton.qml
    home/ProductCard.qml
    home/DeviceChooserDialog.qml
    home/AccessDiagnosticFooter.qml
    settings/SettingsScreen.qml
    settings/SettingsHeader.qml
    settings/DeviceSidebar.qml
    settings/SettingsTabs.qml
    settings/TabPlaceholder.qml
    settings/DeviceStatusBar.qml
    settings/StatusIndicator.qml
    settings/BatteryIndicator.qml
    settings/ConnectionModeIndicator.qml
)

set(PELMAR_UI_SCREEN_SOURCES
    components/DeviceAccess.h components/DeviceAccess.cpp
    components/MonitorSubscription.h components/MonitorSubscription.cpp
    components/NotificationService.h components/NotificationService.cpp
    components/OverlayStack.h components/OverlayStack.cpp
    components/FocusScroller.h components/FocusScroller.cpp
    home/ParticleSimulation.h home/ParticleSimulation.cpp
    home/GlowSprite.h home/GlowSprite.cpp
    home/GlowGeometry.h home/GlowGeometry.cpp
    home/ParticleBackground.h home/ParticleBackground.cpp
    home/FramePacer.h
    home/DeviceChooserModel.h home/DeviceChooserModel.cpp
    home/HomeScreenModel.h home/HomeScreenModel.cpp
    home/AccessDiagnosticModel.h home/AccessDiagnosticModel.cpp
    settings/StatusIndicators.h settings/StatusIndicators.cpp
    settings/SettingsPageModel.h settings/SettingsPageModel.cpp
    settings/SessionQmlTypes.h
)

# The screens talk to the HID registry and own a DeviceSession per page.
set(PELMAR_UI_SCREEN_LIBS pelmar_core)

set(PELMAR_UI_SCREEN_RESOURCES
    assets/logo.png
    assets/products/mouse_v4821570.png
    assets/products/mouse_v4821570_160.png
    assets/products/mouse_v4821570_320.png
    assets/svgs/add.svg
    assets/svgs/spinner.svg
    assets/svgs/status_error.svg
    assets/svgs/status_info.svg
    assets/svgs/status_success.svg
    assets/svgs/arrow-left.svg
    assets/svgs/battery_5.svg
    assets/svgs/battery_25.svg
    assets/svgs/battery_50.svg
    assets/svgs/battery_75.svg
    assets/svgs/battery_100.svg
    assets/svgs/battery_charge.svg
    assets/svgs/chevron-down.svg
    assets/svgs/mode_dongle.svg
    assets/svgs/mode_usb.svg
    assets/svgs/tab_mouseconfig.svg
    assets/svgs/tab_mousedpi.svg
    assets/svgs/tab_mousekey.svg
    assets/svgs/tab_mousesetting.svg
)

# The demo's simulated mouse and its tray submenu, for the host to link.
if(NOT TARGET pelmar_demo)
    add_library(pelmar_demo STATIC
        ${CMAKE_CURRENT_LIST_DIR}/demo/DemoMouse.h ${CMAKE_CURRENT_LIST_DIR}/demo/DemoMouse.cpp
        ${CMAKE_CURRENT_LIST_DIR}/demo/DemoMenu.h ${CMAKE_CURRENT_LIST_DIR}/demo/DemoMenu.cpp)
    target_include_directories(pelmar_demo PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src/core)
    target_link_libraries(pelmar_demo PUBLIC Qt6::Widgets pelmar_hid pelmar_sim PRIVATE pelmar_warnings)
endif()

# Each screen's folder lists its own files in <folder>/feature.cmake, appending
# to the lists above with paths relative to src/ui.
foreach(screen buttons macroeditor macros dpi performance maintenance profiles)
    include(${CMAKE_CURRENT_LIST_DIR}/${screen}/feature.cmake OPTIONAL)
endforeach()
