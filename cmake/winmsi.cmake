# The Windows installer, meterview-<version>-win32.msi in the build folder,
# built with wixl from the folder that the zip holds (windeploy.cmake).
#   windows_msi  the installer
# The upgrade code names the product for good: a later installer with the
# same code replaces an earlier one. Never change it.
set(MV_MSI_UPGRADE_CODE 8257B74A-19A1-4AB0-9555-84A86919BE26)
find_program(MV_WIXL wixl)
set(MV_WINDOWS_MSI ${CMAKE_BINARY_DIR}/${MV_WINDOWS_PACKAGE}.msi)
# How the installer is built; the tests build one of another version the same way.
set(MV_WIXL_BUILD_ARGS
    -DWIXL=${MV_WIXL} -DPACKAGE_DIR=${package_dir} -DUPGRADE_CODE=${MV_MSI_UPGRADE_CODE}
    -DICON=${MV_ICON_FILE} -DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/meterview.wxs
    -P ${PROJECT_SOURCE_DIR}/cmake/wixlbuild.cmake)
if(MV_WIXL)
    add_custom_target(windows_msi
        COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DWORK_DIR=${CMAKE_BINARY_DIR}/package/msi
            -DOUTPUT=${MV_WINDOWS_MSI} ${MV_WIXL_BUILD_ARGS}
        BYPRODUCTS ${MV_WINDOWS_MSI}
        COMMENT "Writing ${MV_WINDOWS_PACKAGE}.msi"
        VERBATIM)
else()
    add_custom_target(windows_msi
        COMMAND ${CMAKE_COMMAND} -E echo "wixl is missing: scripts/install-deps.sh windows installs it"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()
add_dependencies(windows_msi windows_zip)
