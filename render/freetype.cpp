#include "render/freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "render/library_state.h"

namespace Quarn {

void start_freetype(LibraryState& state) {
    // A second start keeps the instance it already has.
    if (state.freetype != nullptr)
        return;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        state.freetype = library;
}

void end_freetype(LibraryState& state) {
    if (state.freetype == nullptr)
        return;
    FT_Done_FreeType(state.freetype);
    state.freetype = nullptr;
}

}  // namespace Quarn
