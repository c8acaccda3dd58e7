# embed_text(<out.cpp> <symbol> <file>): writes a C++ source that defines
#   extern const char <symbol>[]; extern const unsigned long <symbol>_size;
# holding the bytes of <file>, regenerated when the file changes.
function(embed_text out symbol file)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYM=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedTextRun.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedTextRun.cmake
    VERBATIM)
endfunction()
