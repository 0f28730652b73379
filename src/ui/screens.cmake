# The screens of the QML module: the home screen, the settings page frame,
# shared components (toasts), the demo controls and their images. Paths are
# relative to src/ui; the module's CMakeLists.txt takes these lists in.
set(PELMAR_UI_SCREEN_QML_FILES
)

set(PELMAR_UI_SCREEN_SOURCES
    components/NotificationService.h components/NotificationService.cpp
    home/ParticleSimulation.h home/ParticleSimulation.cpp
    home/ParticleBackground.h home/ParticleBackground.cpp
    settings/StatusIndicators.h settings/StatusIndicators.cpp
)

set(PELMAR_UI_SCREEN_RESOURCES
)
