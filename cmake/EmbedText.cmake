# embed_text(<out.cpp> <symbol> <file> [<fragment>...]): writes a C++ source
#   that defines extern const char <symbol>[]; extern const unsigned long <symbol>_size;
# holding the bytes of <file>, regenerated when the file or a fragment changes.
# A line `#include "name"` of <file> is replaced by the file name beside it,
# so that programs, which are single strings, can share fragments.
function(embed_text out symbol file)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYM=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedTextRun.cmake
    DEPENDS ${file} ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/EmbedTextRun.cmake
    VERBATIM)
endfunction()
