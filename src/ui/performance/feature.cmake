list(APPEND PELMAR_UI_SCREEN_QML_FILES
    performance/PerformanceScreen.qml
    performance/PerformanceBasic.qml
    performance/PerformanceFull.qml
    performance/SettingCard.qml
    performance/SwitchRow.qml
    performance/OptionRadios.qml
    performance/ChoiceCard.qml
    performance/ScrollCard.qml
    performance/PollingRateCard.qml
    performance/SleepCard.qml
    performance/ValueSlider.qml)
list(APPEND PELMAR_UI_SCREEN_SOURCES
    performance/PerformanceModel.h performance/PerformanceModel.cpp)
