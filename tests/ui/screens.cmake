# The screens' tests are listed in CMakeLists-screens.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/CMakeLists-screens.cmake)
