# X11 + GLX.
find_package(X11 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/glx.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
target_link_libraries(platform PRIVATE X11::X11 OpenGL::GLX OpenGL::OpenGL)

if(TARGET platform_testing)
  target_sources(platform_testing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testing/hooks.cpp)
  target_link_libraries(platform_testing PRIVATE X11::X11 X11::Xtst)
endif()
