# MV_SANITIZE: a list of sanitizers (address, undefined, leak, thread) that the
# whole build, program, plug-ins and tests, is compiled and linked with.
# Included before any target is created so every target gets the flags.
set(MV_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined or thread")

if(MV_SANITIZE)
    list(JOIN MV_SANITIZE "," mv_sanitize_list)
    set(mv_sanitize_flags -fsanitize=${mv_sanitize_list} -fno-omit-frame-pointer -g)
    if("undefined" IN_LIST MV_SANITIZE)
        # Any undefined behaviour fails the test that hits it.
        list(APPEND mv_sanitize_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${mv_sanitize_flags})
    add_link_options(${mv_sanitize_flags})
    message(STATUS "meterview: building with -fsanitize=${mv_sanitize_list}")
endif()
