# mv_add_layout(<target> <dir> PLUGINS <targets>... [BESIDE <targets>...])
# Lays out <dir> like the staged program for <target>, whose executable runs
# from <dir>: Lib/ with the PLUGINS, the BESIDE libraries (the vendor
# library) next to the program. The copies are made by a target of their own
# on every build: a POST_BUILD step of <target> would run only when <target>
# itself relinks and leave a rebuilt plug-in's old copy in place.
function(mv_add_layout target dir)
    cmake_parse_arguments(L "" "" "PLUGINS;BESIDE" ${ARGN})
    set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/Lib)
    foreach(plugin IN LISTS L_PLUGINS)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}> ${dir}/Lib)
    endforeach()
    foreach(library IN LISTS L_BESIDE)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${library}> ${dir})
    endforeach()
    add_custom_target(${target}_layout ${commands} VERBATIM)
    add_dependencies(${target}_layout ${L_PLUGINS} ${L_BESIDE})
    add_dependencies(${target} ${target}_layout)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
endfunction()
