#pragma once

#include <array>

#include "math/matrix.h"
#include "render/vertex.h"

// Lines where the GL falls short: cut at the near plane where it would drop a
// line with an end behind the eye, and widened into quads facing the screen
// where it draws lines narrower than asked.
namespace Quarn {

namespace Shading {
class ShaderProgram;
}

// Keeps the part of the line from *a to *b (positions homogeneous, mapped to
// clip space by `to_clip`) that lies in front of the near plane, with a hair
// to spare so that rounding keeps a cut end in view; the cut end's other
// values are interpolated as GL's clipping would. False when no part does.
// A line wholly in front is left exactly as it was.
bool cut_at_near_plane(const Mat4f& to_clip, Vertex* a, Vertex* b);

// The corners (a+, b+, b-, a-) of a quad that covers the segment from a to b
// as a line `width` pixels wide would: mapped by `to_clip` into a viewport of
// the given size, they land width / 2 pixels to either side of the segment's
// image, each at the depth of its end. Both ends must lie in front of the
// eye. A segment seen end-on is widened sideways.
std::array<Vec4f, 4> screen_quad(const Mat4f& to_clip, const Vec4f& a, const Vec4f& b, float width,
                                 int viewport_width, int viewport_height);

// How lines reach the GL for one program, viewport and line width.
struct LinePlan {
    // Projection * view * model of the program the lines are drawn with.
    Mat4f to_clip = identity4();
    bool cut_at_near = false;
    // Above 0, lines go as quads this many pixels wide (two triangles each).
    float quad_width = 0.0f;
    int viewport_width = 0;
    int viewport_height = 0;

    // Vertices per face of what shape() writes: 2, or 3 for quads.
    int face_size() const { return quad_width > 0.0f ? 3 : 2; }
    // Writes what the line from a to b is drawn as to `out`: the line itself,
    // the line cut at the near plane, or the quad's two triangles. Returns
    // the count of records written: 0 when nothing is left to draw.
    int shape(const Vertex& a, const Vertex& b, Vertex out[6]) const;
};

// The plan for lines drawn now through `program`: its matrices, the current
// viewport and line width (set_line_width), and what the capability record
// says the GL does with lines.
LinePlan plan_lines(const Shading::ShaderProgram& program);

}  // namespace Quarn
