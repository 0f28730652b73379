# Tests of the home screen, the settings page frame and the toasts.
# Included from tests/ui/CMakeLists.txt; pelmar_ui is the QML module's library.
pelmar_add_test(home_particles SOURCES home_particles.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(home_glowsprite SOURCES home_glowsprite.cpp painted_glow.h LIBS pelmar_ui LABELS core)
pelmar_add_test(home_glowgeometry SOURCES home_glowgeometry.cpp painted_glow.h LIBS pelmar_ui LABELS core)
pelmar_add_test(home_framepacer SOURCES home_framepacer.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(settings_status_indicators SOURCES settings_status_indicators.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(settings_toasts SOURCES settings_toasts.cpp LIBS pelmar_ui LABELS core)

# The real main window on the offscreen platform, over the simulated mouse.
pelmar_add_test(home_screen SOURCES home_screen.cpp home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest Qt6::Sql LABELS ui)
pelmar_add_test(settings_page SOURCES settings_page.cpp home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
# Dialogs, menus and views over the page: keyboard, back gestures, focus return, scrolling.
pelmar_add_test(window_overlays SOURCES window_overlays.cpp home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest
    LABELS ui)

# The demo mouse and its tray submenu.
pelmar_add_test(home_demo SOURCES home_demo.cpp LIBS pelmar_demo pelmar_storage LABELS core)

# Pictures for docs/screenshots and the animation's cost; scripts/screenshot-screens.sh runs it.
add_executable(pelmar-screens home_screens_tool.cpp home_harness.h)
target_include_directories(pelmar-screens PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pelmar-screens PRIVATE pelmar_ui pelmar_uiplugin Qt6::QuickTest Qt6::Test pelmar_warnings)

# The home screen as drawn, under the GPU scene graph and under the software
# adaptation (one source, two programs: the scene graph is chosen per process).
pelmar_add_test(home_rendering SOURCES home_rendering.cpp home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui
    ON_DISPLAY)
pelmar_add_test(home_rendering_software SOURCES home_rendering.cpp home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_compile_definitions(home_rendering_software PRIVATE PELMAR_TEST_SOFTWARE_SCENE_GRAPH)

# Why the mouse cannot be opened: the home screen's footer and its model.
pelmar_add_test(tst_accessdiagnosticmodel SOURCES tst_accessdiagnosticmodel.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(home_access_diagnostic SOURCES home_access_diagnostic.cpp home_access_diagnostic_fixture.h
    home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_sources(pelmar-screens PRIVATE home_access_diagnostic_shots.cpp)
target_include_directories(pelmar-screens PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
