# Client code for Wayland protocols, made by wayland-scanner from their XML:
#   ik_wayland_protocols(<target> <xml>...)
# adds each protocol's client header (<name>-client-protocol.h) and glue code
# to <target>, the headers under a directory of the target's own on its
# include path.
find_package(PkgConfig REQUIRED)
pkg_get_variable(IK_WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT IK_WAYLAND_SCANNER)
  find_program(IK_WAYLAND_SCANNER wayland-scanner REQUIRED)
endif()

function(ik_wayland_protocols target)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_protocols")
  file(MAKE_DIRECTORY "${out_dir}")
  foreach(xml ${ARGN})
    get_filename_component(name "${xml}" NAME_WE)
    set(header "${out_dir}/${name}-client-protocol.h")
    set(code "${out_dir}/${name}-protocol.c")
    add_custom_command(
      OUTPUT "${header}" "${code}"
      COMMAND "${IK_WAYLAND_SCANNER}" client-header "${xml}" "${header}"
      COMMAND "${IK_WAYLAND_SCANNER}" private-code "${xml}" "${code}"
      DEPENDS "${xml}"
      VERBATIM)
    target_sources(${target} PRIVATE "${header}" "${code}")
  endforeach()
  target_include_directories(${target} SYSTEM PRIVATE "${out_dir}")
endfunction()
