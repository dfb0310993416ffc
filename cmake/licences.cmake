# ik_demo_licence_notices(<output> <title> <debian package> [<title> <package>]...)
#
# Writes the licence notices of others' code that a package carries into one
# text file: for each, a heading naming it and the Debian package (with its
# version) whose copyright file is copied verbatim below the heading. The
# Windows build's GLEW and FreeType are built from those same Debian sources
# (scripts/windows-deps). A copyright file missing on this machine is a
# warning here; scripts/test finds such a package incomplete.
function(ik_demo_licence_notices output)
  set(text "${IK_PACKAGE_NAME} ${PROJECT_VERSION} carries code of the following projects, under\n")
  string(APPEND text "the licences quoted below, each as Debian ships it.\n")
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pairs ${i} title)
    list(GET pairs ${j} package)
    set(file /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${file})
      message(WARNING "No licence notice for ${title}: ${file} is missing")
      continue()
    endif()
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
      OUTPUT_VARIABLE version ERROR_QUIET)
    file(READ ${file} notice)
    string(APPEND text "\n\n==== ${title} (Debian package ${package} ${version}) ====\n\n${notice}")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  file(WRITE ${output} "${text}")
endfunction()
