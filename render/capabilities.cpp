#include "render/capabilities.h"

#include <GL/glew.h>

#include <algorithm>

#include "render/library_state.h"
#include "windowing/context.h"

namespace Quarn {

Capabilities decide_capabilities(const std::string& gl_version, float line_width_max) {
    const bool es = Orv::names_gl_es(gl_version);
    // A browser's WebGL names itself in the ES version: "OpenGL ES 3.0 (WebGL 2.0 ...)".
    const bool webgl = gl_version.find("WebGL") != std::string::npos;
    Capabilities c;
    // ES 3.0 has none of the desktop enables this library sets.
    c.es_api = es;
    // An ES context compiles GLSL ES and nothing else.
    c.es_dialect = es;
    // WebGL's range is [1, 1]; a core desktop driver draws wider aliased lines.
    c.line_width_max = std::max(line_width_max, 1.0f);
    // ES 3.0 reads back colour only.
    c.depth_read_back = !es;
    // NOTE: Chromium's WebGL on Vulkan (SwiftShader among them) drops the
    // whole of a line with an end behind the eye, and a page cannot tell
    // which backend draws for it.
    c.clips_lines_at_near_plane = !webgl;
    // ES 3.0 routes fragment output i to attachment i only.
    c.draw_buffers_by_index = es;
    // ES 3.0 has no GL_DEPTH_COMPONENT32; its 32-bit depth is float.
    c.integer_depth_32 = !es;
    // The browser checks every WebGL draw call, and a software rasterizer pays
    // for each in full: grouping takes the demo from 366 draws a frame to 45,
    // and holding faces across groups, as its frame does, to 19.
    c.grouped_immediate = webgl;
    // Making and deleting a buffer and vertex array per draw took most of a
    // WebGL frame on a software rasterizer.
    c.kept_stream_buffer = webgl;
    return c;
}

Capabilities query_capabilities() {
    const GLubyte* version = glGetString(GL_VERSION);
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    return decide_capabilities(version != nullptr ? reinterpret_cast<const char*>(version) : "",
                               range[1]);
}

const Capabilities& capabilities() {
    return library().capabilities;
}

}  // namespace Quarn
