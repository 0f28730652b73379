pelmar_add_test(button_screen_model SOURCES buttons/tst_buttonscreenmodel.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(button_screen SOURCES buttons/button_screen.cpp buttons/button_screen_helpers.h home_harness.h
                LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_sources(pelmar-screens PRIVATE buttons/button_shots.cpp buttons/button_screen_helpers.h)
