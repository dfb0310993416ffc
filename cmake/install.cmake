# What `cmake --install` puts under the prefix, and the packages CPack makes
# of it (scripts/package).
#
# On Linux: ik-demo in bin/ with its desktop entry and icons, and the four
# libraries as static libraries with their headers under include/ik_demo/ and
# the CMake package IKDemo (lib/cmake/IKDemo/). On Windows: ik-demo.exe with
# a README. In the browser: the page, its script and its WebAssembly. Each
# with the licence notices of what it carries of others' code.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/licences.cmake)

set(IK_PACKAGE_NAME ik-demo)

if(EMSCRIPTEN)
  set(IK_PACKAGE_SYSTEM web)
  # The page, nothing else: any static file server serves it.
  install(FILES
    $<TARGET_FILE_DIR:ik-demo>/index.html
    $<TARGET_FILE:ik-demo>
    $<TARGET_FILE_DIR:ik-demo>/ik-demo.wasm
    DESTINATION .)
  ik_demo_licence_notices(${PROJECT_BINARY_DIR}/LICENCES.txt
    "Eigen" libeigen3-dev
    "Emscripten: its JavaScript runtime, C and C++ libraries" emscripten)
  install(FILES ${PROJECT_BINARY_DIR}/LICENCES.txt DESTINATION .)
elseif(WIN32)
  set(IK_PACKAGE_SYSTEM windows-${CMAKE_SYSTEM_PROCESSOR})
  install(TARGETS ik-demo RUNTIME DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt
    ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  # The executable is linked statically (cmake/mingw-w64-x86_64.cmake).
  ik_demo_licence_notices(${PROJECT_BINARY_DIR}/LICENCES.txt
    "GLEW" libglew-dev
    "FreeType" libfreetype-dev
    "Eigen" libeigen3-dev
    "DejaVu fonts" fonts-dejavu-core
    "MinGW-w64: the C runtime start-up code and winpthreads" mingw-w64-x86-64-dev
    "GCC: libstdc++ and libgcc" gcc-mingw-w64-x86-64-posix-runtime)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENCES.txt
    DESTINATION .)
else()
  set(IK_PACKAGE_SYSTEM linux-${CMAKE_SYSTEM_PROCESSOR})
  include(${CMAKE_CURRENT_LIST_DIR}/install_libraries.cmake)

  install(TARGETS ik-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/ik-demo.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/app/resources/ik-demo-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ik-demo.png)
  endforeach()
  # Where Debian looks for a package's licences. The program and the
  # libraries carry Eigen's code (its headers are compiled in), the program
  # DejaVu Sans (built in for the help overlay); GLEW, FreeType and the rest
  # are linked as shared libraries of their own packages.
  ik_demo_licence_notices(${PROJECT_BINARY_DIR}/copyright
    "Eigen" libeigen3-dev
    "DejaVu fonts" fonts-dejavu-core)
  install(FILES ${PROJECT_BINARY_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${IK_PACKAGE_NAME})
  # What the program is, how it picks its window system and which shared
  # libraries it loads, for those who unpack the archive by hand.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-linux.txt
    ${PROJECT_BINARY_DIR}/README @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/README
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${IK_PACKAGE_NAME})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
