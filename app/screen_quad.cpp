#include "app/screen_quad.h"

#include <cmath>

bool clip_to_near(const Mat4f& view, float near, Vec3f* a, Vec3f* b) {
    auto ahead = [&](const Vec3f& p) { return -(view * Vec4f(p[0], p[1], p[2], 1.0f))[2] - near; };
    const float da = ahead(*a), db = ahead(*b);
    if (!(da >= 0.0f || db >= 0.0f))
        return false;
    if (da < 0.0f)
        *a = *a + (da / (da - db)) * (*b - *a);
    else if (db < 0.0f)
        *b = *b + (db / (db - da)) * (*a - *b);
    return true;
}

std::array<Vec4f, 4> screen_quad(const Mat4f& projection_view, const Vec3f& a, const Vec3f& b,
                                 float width, int viewport_width, int viewport_height) {
    const Vec4f ca = projection_view * Vec4f(a[0], a[1], a[2], 1.0f);
    const Vec4f cb = projection_view * Vec4f(b[0], b[1], b[2], 1.0f);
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
    const Mat4f to_world = projection_view.inverse();
    auto shifted = [&](const Vec4f& clip, float side) {
        // Scaled by w, the shift survives the perspective division unchanged.
        return to_world * Vec4f(clip[0] + side * nx * clip[3], clip[1] + side * ny * clip[3],
                                clip[2], clip[3]);
    };
    return {shifted(ca, 1.0f), shifted(cb, 1.0f), shifted(cb, -1.0f), shifted(ca, -1.0f)};
}
