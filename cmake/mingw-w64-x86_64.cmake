# Cross-builds for 64-bit Windows with Debian's mingw-w64 GCC (posix threads,
# so std::thread and std::mutex are there). Executables are linked statically
# so that no libstdc++, libgcc or winpthread DLL has to lie beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(IK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${IK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${IK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${IK_MINGW_PREFIX}-windres)

# Target libraries and headers come from the mingw tree and from the
# prefixes listed in CMAKE_PREFIX_PATH; host packages stay hidden.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${IK_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
