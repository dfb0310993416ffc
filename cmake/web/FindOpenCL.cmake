# The browser has no OpenCL: only the system's C headers are put in reach
# (they are the same everywhere); the platform layer answers the one query.
if(NOT TARGET OpenCL::OpenCL)
  find_path(IK_OPENCL_HOST_HEADERS CL/cl.h PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(_ik_cl ${CMAKE_BINARY_DIR}/opencl-headers)
  if(NOT EXISTS ${_ik_cl}/CL)
    file(MAKE_DIRECTORY ${_ik_cl})
    file(CREATE_LINK ${IK_OPENCL_HOST_HEADERS}/CL ${_ik_cl}/CL SYMBOLIC)
  endif()
  add_library(OpenCL::OpenCL INTERFACE IMPORTED)
  target_include_directories(OpenCL::OpenCL SYSTEM INTERFACE ${_ik_cl})
endif()
set(OpenCL_FOUND TRUE)
