# Every screen walked through the accessibility tree.
pelmar_add_test(accessibility_walk SOURCES controls/accessibility_walk.cpp buttons/button_screen_helpers.h home_harness.h settings_tab.h
                LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
