#pragma once

#include <string>

namespace Quarn {

// What the current GL offers where drawing has to differ for it. Quarn::init
// decides it once from the current context; the rendering library and its
// callers ask it, not the build, so that every variant runs on any context
// that can take it. The defaults are a desktop core profile's.
struct Capabilities {
    // The context is OpenGL ES: desktop-only enables (seamless cube maps,
    // program point size) and limits are errors there.
    bool es_api = false;
    // Generated shaders speak GLSL ES 3.00 instead of the context's desktop
    // GLSL; a desktop context with ARB_ES3_compatibility takes them too.
    bool es_dialect = false;
    // The widest line glLineWidth draws. Wider lines drawn in immediate mode
    // go as quads facing the screen (wide_lines.h).
    float line_width_max = 1.0f;
    // glReadPixels reads the depth buffer; where it cannot, the demo works
    // the depth under the cursor out along the cursor's ray.
    bool depth_read_back = true;
    // GL clips a line with an end behind the eye at the near plane; where it
    // drops such a line whole, lines are cut at the near plane first.
    bool clips_lines_at_near_plane = true;
    // A draw-buffer list takes COLOR_ATTACHMENTi only at place i, so that
    // fragment output i writes attachment i and nothing else.
    bool draw_buffers_by_index = false;
    // 32-bit depth renderbuffers can be integer; otherwise they are float.
    bool integer_depth_32 = true;
    // Immediate-mode faces of a begin/end group are drawn together instead of
    // each as it completes (immediate.h).
    bool grouped_immediate = false;
    // Records drawn straight from memory go through one buffer and vertex
    // array kept for the library's life instead of a new pair per draw.
    bool kept_stream_buffer = false;
};

// The one place each value is decided: for a context whose GL_VERSION text
// is `gl_version` and whose widest aliased line is `line_width_max` pixels.
Capabilities decide_capabilities(const std::string& gl_version, float line_width_max);

// Decided from the current context.
Capabilities query_capabilities();

// The record Quarn::init took; the defaults before the first start.
const Capabilities& capabilities();

}  // namespace Quarn
