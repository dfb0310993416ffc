#include "render/quarn.h"

#include <GL/glew.h>

#include "render/library_state.h"
#include "render/opencl.h"
#include "render/shading/builtin.h"

namespace Quarn {

void init() {
#ifndef IK_WEB
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
#endif  // WebGL 2's cube maps are always seamless, and the enable is an error there.
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    LibraryState& state = library();
#ifndef IK_WEB
    // A second start keeps the instance it already has.
    if (state.freetype == nullptr)
        FT_Init_FreeType(&state.freetype);
#endif
    Shading::init_builtin_programs();
    query_opencl_platforms();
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
#ifdef IK_WEB
    glDeleteVertexArrays(1, &state.stream_vertex_array);
    glDeleteBuffers(1, &state.stream_buffer);
    state.stream_vertex_array = state.stream_buffer = 0;
#endif
#ifndef IK_WEB
    if (state.freetype != nullptr) {
        FT_Done_FreeType(state.freetype);
        state.freetype = nullptr;
    }
#endif
}

}  // namespace Quarn
