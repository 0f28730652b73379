# The macro editor: its view model and recorder, and the editor in a window.
pelmar_add_test(macro_editor_model SOURCES macroeditor/tst_macroeditormodel.cpp macroeditor/macro_text.h
    LIBS pelmar_ui LABELS core)
pelmar_add_test(macro_editor_window SOURCES macroeditor/tst_macroeditorwindow.cpp macroeditor/editor_harness.h
    LIBS pelmar_ui pelmar_uiplugin Qt6::QuickTest LABELS ui)

# Pictures of the editor for docs/screenshots.
target_sources(pelmar-screens PRIVATE macroeditor/shots_macroeditor.cpp)
