#include "render/quarn.h"

#include <GL/glew.h>

#include "platform/platform.h"
#include "render/freetype.h"
#include "render/library_state.h"
#include "render/opencl.h"
#include "render/shading/builtin.h"

namespace Quarn {

void init() {
    init(query_capabilities());
}

void init(const Capabilities& record) {
    LibraryState& state = library();
    state.capabilities = record;
    // ES cube maps are always seamless, and the enable is an error there.
    if (!record.es_api)
        glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    start_freetype(state);
    Platform::trace_startup("FreeType");
    Shading::init_builtin_programs();
    query_opencl_platforms();
    Platform::trace_startup("OpenCL");
    state.read_stack.clear();
    state.write_stack.clear();
    state.current_read = FBO::FramebufferBinding{};
    state.current_write = FBO::FramebufferBinding{};
}

void deinit() {
    LibraryState& state = library();
    state.current_read = FBO::FramebufferBinding{};
    state.current_write = FBO::FramebufferBinding{};
    state.read_stack.clear();
    state.write_stack.clear();
    release_opencl_platforms();
    Shading::deinit_builtin_programs();
    if (state.stream_vertex_array != 0) {
        glDeleteVertexArrays(1, &state.stream_vertex_array);
        glDeleteBuffers(1, &state.stream_buffer);
        state.stream_vertex_array = state.stream_buffer = 0;
    }
    end_freetype(state);
}

}  // namespace Quarn
