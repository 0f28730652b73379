pelmar_add_test(maintenance_model SOURCES maintenance/tst_maintenancemodel.cpp LIBS pelmar_ui LABELS core)
pelmar_add_test(maintenance_screen SOURCES maintenance/maintenance_screen.cpp home_harness.h
                LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)
target_sources(pelmar-screens PRIVATE maintenance/maintenance_shots.cpp)
