#pragma once

#include "render/capabilities.h"

namespace Quarn {

// Starts the library on the current GL context: the capability record decided
// from it, fixed GL state, FreeType, the built-in program registry, the OpenCL
// platform list and the framebuffer binding records.
void init();
// As init, with the given record in place of the context's own; the context
// must be able to draw every variant the record chooses.
void init(const Capabilities& record);
// Releases all of it; the context must still be current.
void deinit();

}  // namespace Quarn
