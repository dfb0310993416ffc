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
// Draws the faces held for drawing, then releases all of it and ends every
// FaceHold; the context must still be current.
void deinit();

// The current context is losing its GL, or is about to be replaced: deletes
// every GL object the library made (the built-in programs, the kept stream
// buffer) and forgets the framebuffer bindings, the current program and the
// faces held for drawing, and ends every FaceHold. On a lost context the
// deletes cost the GL nothing, and no name is left to be used on the context
// that follows. The record, FreeType, OpenCL and immediate mode's values stay.
void context_lost();
// The context's GL came back empty, or a new context of the same kind is
// current in its place: sets the fixed state init sets and the line width
// again; the built-in programs and the stream buffer are made again when next
// used.
void context_restored();

}  // namespace Quarn
