pelmar_add_test(dpi_screen_model SOURCES dpi/tst_dpiscreenmodel.cpp LIBS pelmar_ui pelmar_sim LABELS core)
pelmar_add_test(dpi_screen SOURCES dpi/dpi_screen.cpp settings_tab.h home_harness.h LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_sources(pelmar-screens PRIVATE dpi/dpi_shots.cpp)
