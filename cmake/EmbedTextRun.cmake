file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// generated from ${IN}\n"
  "extern const char ${SYM}[];\nextern const unsigned long ${SYM}_size;\n"
  "const char ${SYM}[] = {${bytes}0};\n"
  "const unsigned long ${SYM}_size = ${size};\n")
