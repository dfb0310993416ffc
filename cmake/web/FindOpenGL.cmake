# The browser's WebGL is reached through Emscripten's own GL library, which
# GLEW::GLEW links; OpenGL::GL only has to exist.
if(NOT TARGET OpenGL::GL)
  add_library(OpenGL::GL INTERFACE IMPORTED)
endif()
set(OPENGL_FOUND TRUE)
