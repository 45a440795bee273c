# The simulated HX402R instrument and the default source that hands it to the
# default bridge, linked into the simulated vendor library.
add_library(siminstrument STATIC
    ${CMAKE_CURRENT_LIST_DIR}/bytesource.h
    ${CMAKE_CURRENT_LIST_DIR}/defaultsource.h ${CMAKE_CURRENT_LIST_DIR}/defaultsource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instrument.h ${CMAKE_CURRENT_LIST_DIR}/instrument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/instrumentscenario.h ${CMAKE_CURRENT_LIST_DIR}/instrumentscenario.cpp
)
target_include_directories(siminstrument PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(siminstrument PUBLIC hx402rprotocol)
set_target_properties(siminstrument PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
if(MINGW)
    # mingw-w64 declares localtime_r only on request.
    target_compile_definitions(siminstrument PRIVATE _POSIX_THREAD_SAFE_FUNCTIONS)
endif()
