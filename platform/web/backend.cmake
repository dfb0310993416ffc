# The browser: Emscripten's HTML5 events and WebGL 2, and the page (index.html,
# configured by app/).
find_package(GLEW REQUIRED)
find_package(OpenCL REQUIRED)
target_sources(platform PRIVATE
  ${PROJECT_SOURCE_DIR}/platform/message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/opencl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webgl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
target_compile_definitions(platform PUBLIC CL_TARGET_OPENCL_VERSION=120)
target_link_libraries(platform PRIVATE OpenCL::OpenCL GLEW::GLEW)

if(TARGET platform_testing)
  target_sources(platform_testing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testing/hooks.cpp)
endif()
