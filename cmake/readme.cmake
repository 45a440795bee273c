# mv_configure_readme(<template> <output> <title> [NEWLINE_STYLE <style>]):
# a release folder's README.txt from its template, which begins with the
# title (@MV_README_TITLE@) underlined by a rule of its length
# (@MV_README_RULE@).
function(mv_configure_readme template output title)
    cmake_parse_arguments(R "" "NEWLINE_STYLE" "" ${ARGN})
    set(MV_README_TITLE "${title}")
    string(LENGTH "${title}" title_length)
    string(REPEAT "=" ${title_length} MV_README_RULE)
    if(R_NEWLINE_STYLE)
        configure_file(${template} ${output} @ONLY NEWLINE_STYLE ${R_NEWLINE_STYLE})
    else()
        configure_file(${template} ${output} @ONLY)
    endif()
endfunction()
