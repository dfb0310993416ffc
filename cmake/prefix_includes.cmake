# Copies headers into the folder they are installed under, with their
# root-relative includes of each other ("math/matrix.h") prefixed by that
# folder's name ("ik_demo/math/matrix.h"), so that the installed copies find
# one another without bare math/ or render/ folders on a user's include path.
#   cmake -DSOURCE_DIR=<root> -DOUTPUT_DIR=<dir> -DPREFIX=<name>
#         -DFOLDERS=<a;b> -DHEADERS=<root-relative paths> -P prefix_includes.cmake
foreach(var SOURCE_DIR OUTPUT_DIR PREFIX FOLDERS HEADERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "prefix_includes.cmake needs -D${var}=...")
  endif()
endforeach()

list(JOIN FOLDERS "|" folders)
foreach(header IN LISTS HEADERS)
  file(READ "${SOURCE_DIR}/${header}" text)
  string(REGEX REPLACE "(#[ \t]*include[ \t]+\")((${folders})/)" "\\1${PREFIX}/\\2" text "${text}")
  file(WRITE "${OUTPUT_DIR}/${PREFIX}/${header}" "${text}")
endforeach()
