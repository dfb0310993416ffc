# Builds for the browser with Debian's Emscripten: WebAssembly that draws
# through WebGL 2 and runs its tests under Node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# GLEW, OpenGL, FreeType and OpenCL have no browser libraries: the stand-ins
# in cmake/web/ come before Emscripten's own finders.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/web)

# NOTE: Node 20's global fetch cannot read file paths, and Emscripten 3.1.6
# prefers it over the file system when loading the .wasm beside a test.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)
