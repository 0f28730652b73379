# Tests of the home screen, the settings page frame and the toasts.
# Included from tests/ui/CMakeLists.txt; pelmar_ui is the QML module's library.
pelmar_add_test(home_particles SOURCES home_particles.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(settings_status_indicators SOURCES settings_status_indicators.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(settings_toasts SOURCES settings_toasts.cpp LIBS pelmar_ui LABELS core)
