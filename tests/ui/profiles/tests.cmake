pelmar_add_test(profiles_panel_model SOURCES profiles/tst_profilepanelmodel.cpp LIBS pelmar_ui LABELS core)
target_compile_definitions(profiles_panel_model PRIVATE
    DESKTOP_ENTRIES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/focus/desktop-entries")
pelmar_add_test(profiles_panel SOURCES profiles/profiles_panel.cpp home_harness.h
                LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_compile_definitions(profiles_panel PRIVATE
    DESKTOP_ENTRIES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/focus/desktop-entries")
target_sources(pelmar-screens PRIVATE profiles/profiles_shots.cpp)
target_sources(pelmar-screens PRIVATE profiles/applinks_shots.cpp)
target_compile_definitions(pelmar-screens PRIVATE
    DESKTOP_ENTRIES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/focus/desktop-entries")
# The tray's profiles submenu: a QMenu, so the tool runs as a widgets application.
target_sources(pelmar-screens PRIVATE profiles/trayprofiles_shots.cpp ${PROJECT_SOURCE_DIR}/tests/support/FollowerRig.h)
target_link_libraries(pelmar-screens PRIVATE pelmar_host pelmar_sim)
pelmar_add_test(profiles_active_flows SOURCES profiles/tst_activeprofileflows.cpp LIBS pelmar_ui pelmar_sim LABELS core)
