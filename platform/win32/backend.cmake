# Windows: the system's own calls (user32, gdi32, WGL, winmm).
find_package(GLEW REQUIRED)
find_package(OpenGL REQUIRED)
# Only the OpenCL headers: the library is loaded at run time.
find_path(IK_OPENCL_INCLUDE_DIR CL/cl.h REQUIRED)

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/constants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opencl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wgl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
target_include_directories(platform SYSTEM PUBLIC ${IK_OPENCL_INCLUDE_DIR})
target_compile_definitions(platform PUBLIC CL_TARGET_OPENCL_VERSION=120)
target_link_libraries(platform PRIVATE GLEW::GLEW OpenGL::GL PUBLIC winmm gdi32 user32)

if(TARGET platform_testing)
  target_sources(platform_testing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testing/hooks.cpp)
endif()
