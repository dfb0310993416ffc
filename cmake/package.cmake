# CPack's view of the install tree (scripts/package runs it): on Linux a .deb
# and a .tar.gz of the same tree, on Windows and for the browser a .zip. Each
# archive holds one folder named like the archive.
set(CPACK_PACKAGE_NAME ${IK_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "ik-demo maintainers")
set(CPACK_PACKAGE_CONTACT "ik-demo maintainers <maintainers@users.noreply.c-seed-25b935f8.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Inverse kinematics demo: a five-link arm chasing a goal you drag")
set(CPACK_PACKAGE_FILE_NAME ${IK_PACKAGE_NAME}-${PROJECT_VERSION}-${IK_PACKAGE_SYSTEM})
set(CPACK_STRIP_FILES ON)

if(EMSCRIPTEN OR WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_PACKAGE_NAME ${IK_PACKAGE_NAME})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  # Below the summary line; CPack indents it as a control field wants.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "One window: a five-link arm with a ball joint, a hinge, a twist joint and a
universal joint chases an orange goal over a ground grid, solved by the
pseudo-inverse of its Jacobian. Drag the goal with the left button (Shift
lifts it), orbit with the right button, zoom with the wheel. Needs an
OpenGL 4.0 driver.

Also the demo's libraries as static libraries with their headers and the
CMake package IKDemo: math, the kinematics solver, OpenGL 4 rendering and
windowing.")
  # The shared libraries ik-demo loads, named by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The plugin that draws the window's title bar where the compositor draws
  # none (GNOME); without it the window shows none.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
  # What building against the libraries needs besides them.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "cmake, libglew-dev, libgl-dev, libegl-dev, libfreetype-dev, ocl-icd-opencl-dev, libx11-dev, libwayland-dev, libxkbcommon-dev, libdecor-0-dev, pkg-config")
endif()

include(CPack)
