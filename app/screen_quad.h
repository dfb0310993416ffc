#pragma once

#include <array>

#include "math/matrix.h"

// Keeps the part of the segment from *a to *b that lies at least `near` in
// front of the eye of `view` (eye-space z at most -near); false when no part
// does.
bool clip_to_near(const Mat4f& view, float near, Vec3f* a, Vec3f* b);

// The corners (a+, b+, b-, a-) of a quad that covers the segment from a to b
// as a line `width` pixels wide would, in homogeneous world coordinates:
// drawn through `projection_view` into a viewport of the given size, they
// land width / 2 pixels to either side of the segment's image, each at the
// depth of its end. A segment seen end-on is widened sideways.
std::array<Vec4f, 4> screen_quad(const Mat4f& projection_view, const Vec3f& a, const Vec3f& b,
                                 float width, int viewport_width, int viewport_height);
