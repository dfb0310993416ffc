#include "render/lines.h"

#include <GL/glew.h>

#include <cmath>

#include "render/capabilities.h"
#include "render/library_state.h"
#include "render/shading/program.h"

namespace Quarn {

namespace {

// How far beyond the near plane a cut end goes, in normalized depth (-1 at
// the near plane): for the demo's 0.1 to 100 frustum about a thousandth of
// the near distance.
constexpr float near_margin = 2e-3f;

Vertex between(const Vertex& from, const Vertex& to, float t) {
    Vertex v = from;
    v.position = from.position + t * (to.position - from.position);
    v.normal = from.normal + t * (to.normal - from.normal);
    v.texcoord = from.texcoord + t * (to.texcoord - from.texcoord);
    v.tangent = from.tangent + t * (to.tangent - from.tangent);
    v.color = from.color + t * (to.color - from.color);
    return v;
}

}  // namespace

bool cut_at_near_plane(const Mat4f& to_clip, Vertex* a, Vertex* b) {
    // Clip coordinates are linear in the homogeneous position, so the share
    // of the line in clip space is its share in every other space too.
    auto ahead = [&](const Vertex& v) {
        const Vec4f clip = to_clip * v.position;
        return clip[2] + (1.0f - near_margin) * clip[3];
    };
    const float da = ahead(*a), db = ahead(*b);
    if (!(da >= 0.0f || db >= 0.0f))
        return false;
    if (da < 0.0f)
        *a = between(*a, *b, da / (da - db));
    else if (db < 0.0f)
        *b = between(*b, *a, db / (db - da));
    return true;
}

std::array<Vec4f, 4> screen_quad(const Mat4f& to_clip, const Vec4f& a, const Vec4f& b, float width,
                                 int viewport_width, int viewport_height) {
    const Vec4f ca = to_clip * a;
    const Vec4f cb = to_clip * b;
    const float w = static_cast<float>(viewport_width), h = static_cast<float>(viewport_height);
    // The segment's direction on the screen, in pixels.
    float dx = (cb[0] / cb[3] - ca[0] / ca[3]) * w / 2.0f;
    float dy = (cb[1] / cb[3] - ca[1] / ca[3]) * h / 2.0f;
    float length = std::sqrt(dx * dx + dy * dy);
    // Below a thousandth of a pixel the direction is rounding noise.
    if (!(length > 1e-3f)) {
        dx = 1.0f;
        dy = 0.0f;
        length = 1.0f;
    }
    // Half the width across it, in normalized device units per axis.
    const float nx = -dy / length * width / w;
    const float ny = dx / length * width / h;
    const Mat4f from_clip = to_clip.inverse();
    auto shifted = [&](const Vec4f& clip, float side) {
        // Scaled by w, the shift survives the perspective division unchanged.
        return from_clip * Vec4f(clip[0] + side * nx * clip[3], clip[1] + side * ny * clip[3],
                                 clip[2], clip[3]);
    };
    return {shifted(ca, 1.0f), shifted(cb, 1.0f), shifted(cb, -1.0f), shifted(ca, -1.0f)};
}

int LinePlan::shape(const Vertex& a, const Vertex& b, Vertex out[6]) const {
    Vertex from = a, to = b;
    // A quad's corners are worked out through the perspective division, which
    // needs both ends in front of the eye.
    if ((cut_at_near || quad_width > 0.0f) && !cut_at_near_plane(to_clip, &from, &to))
        return 0;
    if (!(quad_width > 0.0f)) {
        out[0] = from;
        out[1] = to;
        return 2;
    }
    const std::array<Vec4f, 4> corners = screen_quad(to_clip, from.position, to.position,
                                                     quad_width, viewport_width, viewport_height);
    Vertex quad[4] = {from, to, to, from};
    for (int i = 0; i < 4; ++i)
        quad[i].position = corners[i];
    const int split[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        out[i] = quad[split[i]];
    return 6;
}

LinePlan plan_lines(const Shading::ShaderProgram& program) {
    const Capabilities& gl = capabilities();
    LinePlan plan;
    plan.cut_at_near = !gl.clips_lines_at_near_plane;
    const float width = library().immediate.line_width;
    if (width > gl.line_width_max) {
        // The GL's own viewport: the one lines are drawn into, however it was set.
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        if (viewport[2] > 0 && viewport[3] > 0) {
            plan.quad_width = width;
            plan.viewport_width = viewport[2];
            plan.viewport_height = viewport[3];
        }
    }
    // A line drawn as it is needs no matrix.
    if (plan.cut_at_near || plan.quad_width > 0.0f)
        plan.to_clip = program.matrix_projection * program.matrix_view * program.matrix_model;
    return plan;
}

}  // namespace Quarn
