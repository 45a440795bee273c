# mv_host_tool(<name> SOURCES <sources>... QT <components>...): a program
# that the build runs (icon rendering, the manual). In a cross build it must
# run on the build machine: a native build of this project in host/ makes
# every host tool (its target host_tools), and <name> here is that program.
set(MV_HOST_BINARY_DIR ${CMAKE_BINARY_DIR}/host)

if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    ExternalProject_Add(mv_host_tools
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${MV_HOST_BINARY_DIR}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DMV_BUILD_TESTS=OFF
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${MV_HOST_BINARY_DIR} --target host_tools
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
else()
    add_custom_target(host_tools)
endif()

function(mv_host_tool name)
    cmake_parse_arguments(H "" "" "SOURCES;QT" ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        add_executable(${name} IMPORTED GLOBAL)
        set_target_properties(${name} PROPERTIES
            IMPORTED_LOCATION ${MV_HOST_BINARY_DIR}/${folder}/${name})
        add_dependencies(${name} mv_host_tools)
        return()
    endif()
    find_package(Qt5 5.15 REQUIRED COMPONENTS ${H_QT})
    list(TRANSFORM H_QT PREPEND Qt5:: OUTPUT_VARIABLE libraries)
    add_executable(${name} ${H_SOURCES})
    target_link_libraries(${name} PRIVATE ${libraries})
    add_dependencies(host_tools ${name})
endfunction()
