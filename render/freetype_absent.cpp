// For a build without FreeType (Debian's Emscripten ships no port of it): the
// instance serves nothing yet, so the library runs without one.
#include "render/freetype.h"

namespace Quarn {

void start_freetype(LibraryState&) {}

void end_freetype(LibraryState&) {}

}  // namespace Quarn
