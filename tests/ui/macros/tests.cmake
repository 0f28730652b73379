pelmar_add_test(macro_view_model SOURCES macros/tst_macroviewmodel.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(macro_views_window SOURCES macros/macro_views_window.cpp home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_sources(pelmar-screens PRIVATE macros/macro_shots.cpp)

# How long a save of a full 32-macro list takes to reach the mouse.
add_executable(pelmar-bench-macrosave macros/bench_macrosave.cpp)
target_include_directories(pelmar-bench-macrosave PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(pelmar-bench-macrosave PRIVATE pelmar_ui Qt6::Test pelmar_warnings)
