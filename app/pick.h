#pragma once

#include "math/matrix.h"

// The scene point under the window point (x, y) (pixels, origin at the lower
// left of `viewport`) on a picking quad: the square of half-side 5 around the
// origin of model space in the plane where coordinate `normal_axis` (0, 1 or
// 2) is 0, placed by `model`. Worked out along the cursor's ray between the
// near and the far plane of `projection_view`, it is what drawing the quad and
// reading back the depth under the cursor gives, without the read's wait and
// rounding; where the ray misses the quad it is the point on the far plane, as
// a depth buffer cleared to 1 gives.
Vec3f pick_on_quad(const Mat4f& projection_view, const Vec4i& viewport, float x, float y,
                   const Mat4f& model, int normal_axis);
