# In the browser GLEW is Emscripten's header over WebGL 2; nothing to load.
if(NOT TARGET GLEW::GLEW)
  add_library(GLEW::GLEW INTERFACE IMPORTED)
  # ES 3.0 entry points and constants, linked to WebGL 2 and nothing older.
  target_compile_definitions(GLEW::GLEW INTERFACE GL_GLEXT_PROTOTYPES)
  target_link_options(GLEW::GLEW INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
endif()
set(GLEW_FOUND TRUE)
