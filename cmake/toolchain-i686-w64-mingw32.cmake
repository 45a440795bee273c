# Cross build for 32-bit Windows with Debian's mingw-w64 compilers (the posix
# thread variants, which Qt's cross build uses too) against a Qt cross-built by
# scripts/build-qt-windows.sh. Tests run through Wine.
#   cmake -S . -B build-windows \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake \
#       -DMV_QT_PREFIX=$(scripts/build-qt-windows.sh | tail -1)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(MV_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MV_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MV_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MV_TRIPLET}-windres)
# Floating point in SSE registers, as on 64-bit builds: the x87 unit keeps
# intermediates in 80 bits and rounds them when it spills, so the same
# expression could give different results in two places of the program (the
# chart's fast paths and their reference must agree to the pixel).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# The Qt prefix comes from the first configure and is handed on to the
# compiler checks, which read this file again.
if(NOT MV_QT_PREFIX AND DEFINED ENV{MV_QT_PREFIX})
    set(MV_QT_PREFIX $ENV{MV_QT_PREFIX})
endif()
if(NOT MV_QT_PREFIX)
    message(FATAL_ERROR "Set MV_QT_PREFIX to the prefix that scripts/build-qt-windows.sh prints")
endif()
set(MV_QT_PREFIX ${MV_QT_PREFIX} CACHE PATH "Qt cross-built for 32-bit Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MV_QT_PREFIX)

# Libraries, headers and CMake packages from the mingw sysroot and the Qt
# prefix only; programs (moc, rcc, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MV_TRIPLET} ${MV_QT_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
