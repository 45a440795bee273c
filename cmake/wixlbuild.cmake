# Builds the Windows installer from a staged folder with wixl: writes the
# payload fragment (one component a file, under INSTALLDIR, the program file
# with the id MeterviewExe) and links it with packaging/meterview.wxs.
# The product code is derived from the upgrade code and the version, so a
# rebuild of one version is the same product, and every version another.
# Usage: cmake -DWIXL=<wixl> -DPACKAGE_DIR=<staged folder> -DVERSION=<x.y[.z]>
#              -DUPGRADE_CODE=<guid> -DICON=<file.ico> -DTEMPLATE=<meterview.wxs>
#              -DWORK_DIR=<folder> -DOUTPUT=<file.msi> -P wixlbuild.cmake
cmake_minimum_required(VERSION 3.25)

foreach(variable WIXL PACKAGE_DIR VERSION UPGRADE_CODE ICON TEMPLATE WORK_DIR OUTPUT)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
        message(FATAL_ERROR "wixlbuild: ${variable} is not set")
    endif()
endforeach()
if(NOT EXISTS "${PACKAGE_DIR}/meterview.exe")
    message(FATAL_ERROR "wixlbuild: ${PACKAGE_DIR} holds no meterview.exe")
endif()

string(UUID product_code NAMESPACE ${UPGRADE_CODE} NAME "meterview ${VERSION}" TYPE SHA1 UPPER)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(xml_escape text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Ids from the path, so that they stay the same from one build to the next.
function(wix_id kind path out)
    string(MD5 hash "${path}")
    set(${out} "${kind}${hash}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${PACKAGE_DIR}" "${PACKAGE_DIR}/*")
list(SORT files)
# wixl reads relative source paths only, from the folder of the .wxs file.
file(RELATIVE_PATH package_from_work "${WORK_DIR}" "${PACKAGE_DIR}")
file(RELATIVE_PATH icon_from_work "${WORK_DIR}" "${ICON}")

# The elements of folder <dir> ("" for the install folder): its files, then
# its sub-folders, each with their own.
function(folder_xml dir indent out)
    set(xml "")
    set(subfolders "")
    foreach(file IN LISTS files)
        get_filename_component(parent "${file}" DIRECTORY)
        if(parent STREQUAL dir)
            get_filename_component(name "${file}" NAME)
            xml_escape("${package_from_work}/${file}" source)
            wix_id(c "${file}" component)
            if(file STREQUAL "meterview.exe")
                set(file_id MeterviewExe)
            else()
                wix_id(f "${file}" file_id)
            endif()
            string(APPEND xml "${indent}<Component Id=\"${component}\" Guid=\"*\">\n"
                "${indent}  <File Id=\"${file_id}\" Source=\"${source}\" KeyPath=\"yes\"/>\n"
                "${indent}</Component>\n")
        elseif(dir STREQUAL "" AND parent MATCHES "^([^/]+)")
            list(APPEND subfolders "${CMAKE_MATCH_1}")
        elseif(NOT dir STREQUAL "" AND parent MATCHES "^${dir}/([^/]+)")
            list(APPEND subfolders "${dir}/${CMAKE_MATCH_1}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES subfolders)
    foreach(subfolder IN LISTS subfolders)
        get_filename_component(name "${subfolder}" NAME)
        xml_escape("${name}" name)
        wix_id(d "${subfolder}" id)
        folder_xml("${subfolder}" "${indent}  " inner)
        string(APPEND xml "${indent}<Directory Id=\"${id}\" Name=\"${name}\">\n${inner}${indent}</Directory>\n")
    endforeach()
    set(${out} "${xml}" PARENT_SCOPE)
endfunction()

folder_xml("" "      " tree)
set(component_refs "")
foreach(file IN LISTS files)
    wix_id(c "${file}" component)
    string(APPEND component_refs "      <ComponentRef Id=\"${component}\"/>\n")
endforeach()
file(WRITE "${WORK_DIR}/payload.wxs" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Fragment>
    <DirectoryRef Id=\"INSTALLDIR\">
${tree}    </DirectoryRef>
    <ComponentGroup Id=\"Payload\">
${component_refs}    </ComponentGroup>
  </Fragment>
</Wix>
")
configure_file("${TEMPLATE}" "${WORK_DIR}/meterview.wxs" COPYONLY)

# Written beside the target and renamed into place: a failed build leaves no
# partial installer.
get_filename_component(output_name "${OUTPUT}" NAME)
set(partial "${WORK_DIR}/${output_name}")
execute_process(
    COMMAND "${WIXL}" -a x86 -o "${partial}"
        -D "Version=${VERSION}" -D "ProductCode=${product_code}" -D "UpgradeCode=${UPGRADE_CODE}"
        -D "Icon=${icon_from_work}"
        meterview.wxs payload.wxs
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${partial}")
    message(FATAL_ERROR "wixlbuild: wixl failed (${result})")
endif()
file(RENAME "${partial}" "${OUTPUT}")
list(LENGTH files file_count)
message(STATUS "wixlbuild: ${OUTPUT}: meterview ${VERSION}, product ${product_code}, ${file_count} files")
