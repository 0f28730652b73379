pelmar_add_test(performance_model SOURCES performance/tst_performancemodel.cpp LIBS pelmar_ui pelmar_sim LABELS core)
pelmar_add_test(performance_screen SOURCES performance/performance_screen.cpp settings_tab.h home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_sources(pelmar-screens PRIVATE performance/performance_shots.cpp)
