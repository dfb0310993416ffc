# The four libraries as the CMake package IKDemo: one component each, every
# target IKDemo::<component> (with IKDemo::assert_warn and IKDemo::platform
# beneath them), the headers under include/ik_demo/.
#
# Component  targets                  depends on
#   math     math, assert_warn        (Eigen, compiled in)
#   orv      orv, platform            math (assert_warn), GLEW, OpenGL (GLX, EGL), X11, Wayland
#   quarn    quarn                    math, orv, GLEW, OpenGL, FreeType, OpenCL
#   sinew    sinew                    math, quarn (its inspection drawing)
set(IK_HEADER_FOLDER ik_demo)
set(IK_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/IKDemo)
set(IK_COMPONENTS math orv quarn sinew)
set(IK_TARGETS_math math assert_warn)
set(IK_TARGETS_orv orv platform)
set(IK_TARGETS_quarn quarn)
set(IK_TARGETS_sinew sinew)

# The public headers: each library's own, without what only its sources and
# tests see (library_state.h, the platform backends' internals, test hooks).
set(IK_HEADER_FOLDERS math platform windowing kinematics render)
file(GLOB_RECURSE IK_PUBLIC_HEADERS RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/math/*.h
  ${PROJECT_SOURCE_DIR}/windowing/*.h
  ${PROJECT_SOURCE_DIR}/kinematics/*.h
  ${PROJECT_SOURCE_DIR}/render/*.h)
list(REMOVE_ITEM IK_PUBLIC_HEADERS render/library_state.h)
list(APPEND IK_PUBLIC_HEADERS platform/platform.h)

# The installed copies include each other as "ik_demo/math/matrix.h"; they
# are made at build time in the build tree (cmake/prefix_includes.cmake).
set(staged ${PROJECT_BINARY_DIR}/installed_headers)
list(TRANSFORM IK_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
list(TRANSFORM IK_PUBLIC_HEADERS PREPEND ${staged}/${IK_HEADER_FOLDER}/ OUTPUT_VARIABLE copies)
add_custom_command(OUTPUT ${copies}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${staged}
    -DPREFIX=${IK_HEADER_FOLDER} "-DFOLDERS=${IK_HEADER_FOLDERS}" "-DHEADERS=${IK_PUBLIC_HEADERS}"
    -P ${CMAKE_CURRENT_LIST_DIR}/prefix_includes.cmake
  DEPENDS ${sources} ${CMAKE_CURRENT_LIST_DIR}/prefix_includes.cmake
  COMMENT "Prefixing the includes of the headers to install"
  VERBATIM)
add_custom_target(installed_headers ALL DEPENDS ${copies})
install(DIRECTORY ${staged}/${IK_HEADER_FOLDER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

foreach(component IN LISTS IK_COMPONENTS)
  foreach(target IN LISTS IK_TARGETS_${component})
    # Installed beside other libraries, the archives carry the project's name.
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ik_demo_${target})
    # The headers are C++17, and so must be what includes them.
    target_compile_features(${target} PUBLIC cxx_std_17)
  endforeach()
  install(TARGETS ${IK_TARGETS_${component}} EXPORT IKDemo-${component}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT IKDemo-${component} NAMESPACE IKDemo::
    FILE IKDemo-${component}-targets.cmake DESTINATION ${IK_CONFIG_DIR})
endforeach()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/IKDemoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/IKDemoConfig.cmake INSTALL_DESTINATION ${IK_CONFIG_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/IKDemoConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/IKDemoConfig.cmake
  ${PROJECT_BINARY_DIR}/IKDemoConfigVersion.cmake DESTINATION ${IK_CONFIG_DIR})
