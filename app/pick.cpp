/*
 * Finds where the ray under a window point meets a square in a model's plane. The point is
 * unprojected to world space at the near and far depths, both ends are carried into model space,
 * and the segment is cut where the chosen axis is zero. The result is the world hit point; when
 * there is no hit, it is the far point.
 */
#include "app/pick.h"

#include <cmath>

namespace {

constexpr float quad_half_side = 5.0f;

Vec4f point(const Vec3f& p) {
    return Vec4f(p[0], p[1], p[2], 1.0f);
}

Vec3f divided(const Vec4f& p) {
    return Vec3f(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

}  // namespace

Vec3f pick_on_quad(const Mat4f& projection_view, const Vec4i& viewport, float x, float y,
                   const Mat4f& model, int normal_axis) {
    // Maps x to -1 to 1 across the viewport: with viewport (0, 0, 800, 600), x = 400 gives 0. Y
    // counts up from the viewport's bottom.
    const float nx =
        2.0f * (x - static_cast<float>(viewport[0])) / static_cast<float>(viewport[2]) - 1.0f;
    const float ny =
        2.0f * (y - static_cast<float>(viewport[1])) / static_cast<float>(viewport[3]) - 1.0f;
    const Mat4f to_world = projection_view.inverse();
    const Vec3f near = divided(to_world * Vec4f(nx, ny, -1.0f, 1.0f));
    const Vec3f far = divided(to_world * Vec4f(nx, ny, 1.0f, 1.0f));
    if (normal_axis < 0 || normal_axis > 2)
        return far;

    const Mat4f to_model = model.inverse();
    const Vec3f a = divided(to_model * point(near));
    const Vec3f b = divided(to_model * point(far));
    const float from = a[normal_axis], to = b[normal_axis];
    // A ray in the quad's plane sees only its edge, which rasterizes to nothing.
    if (!(from != to))
        return far;
    // The fraction along the segment where the axis reaches zero: from 2 and to -2 give t = 0.5.
    const float t = from / (from - to);
    if (!(t >= 0.0f && t <= 1.0f))
        return far;
    const Vec3f hit = a + t * (b - a);
    for (int axis = 0; axis < 3; ++axis) {
        if (axis != normal_axis && !(std::fabs(hit[axis]) <= quad_half_side))
            return far;
    }
    // The model transform is affine, so the same fraction along the world segment gives the world
    // hit.
    return near + t * (far - near);
}
