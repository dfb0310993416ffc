# cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DNAME=<symbol> -DHEADER=<header> -P embed_file.cmake
#
# Writes the bytes of a file as a C++ source: `const unsigned char NAME[]` and
# `const std::size_t NAME_size`, declared extern by HEADER (included first, so
# that both keep external linkage). Run at build time, on the build machine,
# so a program can carry a file it must not read at run time.
foreach(var INPUT OUTPUT NAME HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_file.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
# Sixteen bytes to a line, then every byte as 0x..,: two passes over the text
# keep this to about a second for a 750 KB font.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

file(WRITE "${OUTPUT}.tmp"
  "// Written by cmake/embed_file.cmake from ${INPUT}.\n"
  "#include \"${HEADER}\"\n\n"
  "const unsigned char ${NAME}[] = {\n${bytes}\n};\n"
  "const std::size_t ${NAME}_size = sizeof ${NAME};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
