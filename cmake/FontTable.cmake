# font_table(<output.cpp> <font.bdf> <table name>): a rule that turns a BDF
# font into a C++ FontTable (tools/bdf2cpp.cmake) whenever the font changes.
# The output is a source of a target in the calling directory.
function(font_table output bdf name)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${bdf} -DOUTPUT=${output} -DNAME=${name}
            -P ${CMAKE_SOURCE_DIR}/tools/bdf2cpp.cmake
    DEPENDS ${bdf} ${CMAKE_SOURCE_DIR}/tools/bdf2cpp.cmake
    COMMENT "Compiling ${bdf} into a table"
    VERBATIM)
endfunction()
