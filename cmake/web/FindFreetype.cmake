# The web build leaves FreeType out: Debian's Emscripten ships no port of it,
# and the renderer only opens and closes an instance that serves nothing.
if(NOT TARGET Freetype::Freetype)
  add_library(Freetype::Freetype INTERFACE IMPORTED)
endif()
set(FREETYPE_FOUND TRUE)
