# The screens' tests are listed in CMakeLists-screens.cmake; each screen's
# folder keeps its own tests in <folder>/tests.cmake (paths relative to
# tests/ui), and may add its pictures to pelmar-screens there.
include(${CMAKE_CURRENT_LIST_DIR}/CMakeLists-screens.cmake)
foreach(screen buttons macroeditor macros dpi performance maintenance profiles controls)
    include(${CMAKE_CURRENT_LIST_DIR}/${screen}/tests.cmake OPTIONAL)
endforeach()
