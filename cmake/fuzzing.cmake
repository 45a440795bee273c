# MV_BUILD_FUZZ builds the libFuzzer targets in fuzz/ (clang only). The whole
# build then carries -fsanitize=fuzzer-no-link so the code under test is
# coverage-instrumented; only the fuzz executables link the fuzzer driver.
option(MV_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(MV_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "MV_BUILD_FUZZ needs clang; configure with the fuzz preset")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
endif()
