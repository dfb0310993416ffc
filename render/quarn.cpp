#include "render/quarn.h"

#include <GL/glew.h>

#include "platform/platform.h"
#include "render/freetype.h"
#include "render/immediate.h"
#include "render/library_state.h"
#include "render/opencl.h"
#include "render/shading/builtin.h"

namespace Quarn {

namespace {

// The GL state the library draws under, on a context it starts on or gets back empty.
void set_fixed_state(const Capabilities& record) {
    // ES cube maps are always seamless, and the enable is an error there.
    if (!record.es_api)
        glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void forget_bindings(LibraryState& state) {
    state.read_stack.clear();
    state.write_stack.clear();
    state.current_read = FBO::FramebufferBinding{};
    state.current_write = FBO::FramebufferBinding{};
}

}  // namespace

void init() {
    init(query_capabilities());
}

void init(const Capabilities& record) {
    LibraryState& state = library();
    state.capabilities = record;
    set_fixed_state(record);
    start_freetype(state);
    Platform::trace_startup("FreeType");
    Shading::init_builtin_programs();
    query_opencl_platforms();
    Platform::trace_startup("OpenCL");
    forget_bindings(state);
}

void deinit() {
    // The context is still current: what is held goes where it was meant to.
    draw_pending_faces();
    context_lost();
    release_opencl_platforms();
    end_freetype(library());
}

void context_lost() {
    LibraryState& state = library();
    forget_bindings(state);
    // Faces held for a program that is going are not drawn, and no hold
    // outlives the GL it held for.
    state.immediate.pending.clear();
    state.immediate.holds = 0;
    state.immediate.hold_life += 1;
    Shading::use_program(nullptr);
    Shading::deinit_builtin_programs();
    if (state.stream_vertex_array != 0) {
        glDeleteVertexArrays(1, &state.stream_vertex_array);
        glDeleteBuffers(1, &state.stream_buffer);
        state.stream_vertex_array = state.stream_buffer = 0;
    }
}

void context_restored() {
    LibraryState& state = library();
    set_fixed_state(state.capabilities);
    set_line_width(state.immediate.line_width);
}

}  // namespace Quarn
