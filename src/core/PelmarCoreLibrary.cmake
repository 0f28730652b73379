# pelmar_core_library(<name> SOURCES ... [LIBS ...])
# A static subsystem library of the core. Headers are included as
# "<subsystem>/<Header>.h" from src/core.
function(pelmar_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS} PRIVATE pelmar_warnings)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
