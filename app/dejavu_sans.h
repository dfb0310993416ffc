#pragma once

#include <cstddef>

// DejaVu Sans, from Debian's fonts-dejavu-core, built into the desktop
// program (cmake/embed_file.cmake writes it out at build time), so that the
// help overlay reads no file at run time. Its licence travels in the
// packages' notices. The web build has neither it nor FreeType.
extern const unsigned char dejavu_sans[];
extern const std::size_t dejavu_sans_size;
