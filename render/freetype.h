#pragma once

namespace Quarn {

struct LibraryState;

// Opens the library's FreeType instance unless it has one; a build without
// FreeType (freetype_absent.cpp) leaves it null.
void start_freetype(LibraryState& state);
// Closes it, if any.
void end_freetype(LibraryState& state);

}  // namespace Quarn
