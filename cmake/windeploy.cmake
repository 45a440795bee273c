# What Windows needs beside the staged program, and the zip of it all.
#   windows_stage  the Qt libraries and plug-ins, qt.conf and the compiler's
#                  runtime libraries (stripped) into the staged folder
#   windows_zip    meterview-<version>-win32.zip in the build folder: the
#                  staged folder, stripped, without a settings file, with a
#                  README.txt
#   windows_msi    the installer of the same folder (winmsi.cmake)
# Version information in the program and the two plug-ins.
include(winversion)
mv_windows_version_info(meterview DESCRIPTION "meterview")
mv_windows_version_info(UartBridge DESCRIPTION "meterview USB bridge plug-in")
mv_windows_version_info(meter DESCRIPTION "meterview HX402R meter plug-in")

get_target_property(qt_core_dll Qt5::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin_dir ${qt_core_dll} DIRECTORY)
get_filename_component(qt_plugin_dir ${qt_bin_dir}/../plugins ABSOLUTE)

set(MV_QT_DLLS ${qt_bin_dir}/Qt5Core.dll ${qt_bin_dir}/Qt5Gui.dll ${qt_bin_dir}/Qt5Widgets.dll)
set(MV_QT_PLUGINS platforms/qwindows.dll imageformats/qjpeg.dll styles/qwindowsvistastyle.dll)
set(MV_RUNTIME_DLLS "")
foreach(dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "The compiler's runtime library ${dll} was not found")
    endif()
    get_filename_component(path ${path} ABSOLUTE)
    list(APPEND MV_RUNTIME_DLLS ${path})
endforeach()
# The runtime folder, for running the build's programs under Wine.
set(MV_WINDOWS_DLL_DIRS ${qt_bin_dir})
foreach(path IN LISTS MV_RUNTIME_DLLS)
    get_filename_component(dir ${path} DIRECTORY)
    list(APPEND MV_WINDOWS_DLL_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES MV_WINDOWS_DLL_DIRS)

set(commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MV_QT_DLLS} ${MV_STAGE_DIR})
foreach(plugin IN LISTS MV_QT_PLUGINS)
    get_filename_component(folder ${plugin} DIRECTORY)
    list(APPEND commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${MV_STAGE_DIR}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_plugin_dir}/${plugin} ${MV_STAGE_DIR}/${folder})
endforeach()
foreach(path IN LISTS MV_RUNTIME_DLLS)
    get_filename_component(name ${path} NAME)
    list(APPEND commands COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${MV_STAGE_DIR}/${name} ${path})
endforeach()
# Qt looks for its plug-ins beside the program, not in the prefix it was built for.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\n")
list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_BINARY_DIR}/qt.conf ${MV_STAGE_DIR})
add_custom_target(windows_stage ${commands}
    COMMENT "Staging the Qt and runtime libraries for Windows" VERBATIM)
add_dependencies(windows_stage meterview UartBridge meter SLABHIDtoUART manual)

set(MV_WINDOWS_PACKAGE meterview-${PROJECT_VERSION}-win32)
set(package_dir ${CMAKE_BINARY_DIR}/package/${MV_WINDOWS_PACKAGE})
set(MV_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${MV_WINDOWS_PACKAGE}.zip)
# The folder's README.txt, with Windows line ends for Notepad.
include(readme)
set(readme ${CMAKE_BINARY_DIR}/README-windows.txt)
mv_configure_readme(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in ${readme}
    "meterview ${PROJECT_VERSION} for Windows (32-bit)" NEWLINE_STYLE CRLF)
add_custom_target(windows_zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${package_dir} ${MV_WINDOWS_ZIP}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${MV_STAGE_DIR} ${package_dir}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${package_dir}/options.xml
    COMMAND ${CMAKE_COMMAND} -E copy ${readme} ${package_dir}/README.txt
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${package_dir}/$<TARGET_FILE_NAME:meterview>
        ${package_dir}/$<TARGET_FILE_NAME:SLABHIDtoUART>
        ${package_dir}/Lib/$<TARGET_FILE_NAME:UartBridge> ${package_dir}/Lib/$<TARGET_FILE_NAME:meter>
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
        zip -q -r -X ${MV_WINDOWS_ZIP} ${MV_WINDOWS_PACKAGE}
    BYPRODUCTS ${MV_WINDOWS_ZIP}
    COMMENT "Writing ${MV_WINDOWS_PACKAGE}.zip"
    VERBATIM)
add_dependencies(windows_zip windows_stage)

include(winmsi)
