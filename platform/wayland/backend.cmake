# Wayland + EGL, with the protocols' client code made from their XML.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IK_WAYLAND REQUIRED IMPORTED_TARGET
  wayland-client wayland-egl wayland-cursor xkbcommon libdecor-0)
pkg_get_variable(IK_WAYLAND_PROTOCOLS wayland-protocols pkgdatadir)
include(${PROJECT_SOURCE_DIR}/cmake/wayland_protocol.cmake)

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/egl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/repeat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
ik_wayland_protocols(platform
  ${IK_WAYLAND_PROTOCOLS}/stable/xdg-shell/xdg-shell.xml
  ${IK_WAYLAND_PROTOCOLS}/stable/viewporter/viewporter.xml
  ${IK_WAYLAND_PROTOCOLS}/staging/fractional-scale/fractional-scale-v1.xml
  ${IK_WAYLAND_PROTOCOLS}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml
  # Newer than the wayland-protocols of the distributions we build on, so
  # carried here; its tablet request names the tablet protocol's tool.
  ${CMAKE_CURRENT_LIST_DIR}/protocols/cursor-shape-v1.xml
  ${IK_WAYLAND_PROTOCOLS}/unstable/tablet/tablet-unstable-v2.xml)
target_link_libraries(platform PRIVATE OpenGL::OpenGL OpenGL::EGL PkgConfig::IK_WAYLAND)

if(TARGET platform_testing)
  target_sources(platform_testing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testing/hooks.cpp)
  target_link_libraries(platform_testing PRIVATE PkgConfig::IK_WAYLAND)
endif()
