# Removes the recording journals (and options.xml's temporary files) that a
# crashed or killed test left in the layout folders under ROOT.
# Usage: cmake -DROOT=<folder> -P removejournals.cmake
file(GLOB leftovers "${ROOT}/*/*.journal" "${ROOT}/*/options.xml.??????")
if(leftovers)
    file(REMOVE ${leftovers})
endif()
