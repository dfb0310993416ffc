// Wide lines as screen-facing quads: the corners must land half the width to
// either side of the segment's image, at the depth of its ends.

#include <gtest/gtest.h>

#include <cmath>

#include "app/screen_quad.h"

namespace {

constexpr int width = 1024;
constexpr int height = 768;

Mat4f start_projection_view() {
    const float a = deg_to_rad(20.0f), b = deg_to_rad(20.0f), d = 4.0f;
    const Vec3f eye(d * std::cos(a) * std::cos(b), d * std::sin(b), d * std::sin(a) * std::cos(b));
    const float n = 0.1f, f = 100.0f, t = std::tan(deg_to_rad(22.5f)) * n, r = t * width / height;
    return make_projection(false, -r, r, -t, t, n, f) *
           look_at(eye, Vec3f(0, 0, 0), Vec3f(0, 1, 0));
}

// Window pixel and depth of a homogeneous point.
Vec3f to_window(const Mat4f& projection_view, const Vec4f& p) {
    const Vec4f clip = projection_view * p;
    return Vec3f((clip[0] / clip[3] + 1.0f) / 2.0f * width,
                 (clip[1] / clip[3] + 1.0f) / 2.0f * height, (clip[2] / clip[3] + 1.0f) / 2.0f);
}

TEST(ScreenQuad, CornersLieHalfTheWidthAcrossTheSegmentAtItsDepth) {
    const Mat4f pv = start_projection_view();
    const struct {
        const char* name;
        Vec3f a, b;
        float wide;
    } cases[] = {
        {"upright bone", Vec3f(0, 0, 0), Vec3f(0, 0.5f, 0), 3.0f},
        {"bone across the view", Vec3f(-0.2f, 0.5f, 0.3f), Vec3f(0.4f, 0.7f, -0.5f), 3.0f},
        {"bone toward the far corner", Vec3f(0.5f, 0.2f, 0.5f), Vec3f(-3, 0, -3), 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto corners = screen_quad(pv, c.a, c.b, c.wide, width, height);
        const Vec3f ends[2] = {to_window(pv, Vec4f(c.a[0], c.a[1], c.a[2], 1)),
                               to_window(pv, Vec4f(c.b[0], c.b[1], c.b[2], 1))};
        const float sx = ends[1][0] - ends[0][0], sy = ends[1][1] - ends[0][1];
        const float length = std::sqrt(sx * sx + sy * sy);
        // a+, b+, b-, a-: each corner beside its end, + on the left of a -> b.
        const int end_of[4] = {0, 1, 1, 0};
        const float side_of[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            const Vec3f at = to_window(pv, corners[i]);
            const Vec3f& end = ends[end_of[i]];
            const float ox = at[0] - end[0], oy = at[1] - end[1];
            EXPECT_NEAR((sx * oy - sy * ox) / length, side_of[i] * c.wide / 2.0f, 1e-2f)
                << "corner " << i << " across";
            EXPECT_NEAR((sx * ox + sy * oy) / length, 0.0f, 1e-2f) << "corner " << i << " along";
            EXPECT_NEAR(at[2], end[2], 1e-5f) << "corner " << i << " depth";
        }
    }
}

// A segment seen end-on has no direction on the screen; it still gets a quad
// the width wide, here across the x axis.
TEST(ScreenQuad, SegmentSeenEndOnIsWidenedSideways) {
    const Mat4f pv = start_projection_view();
    const float a = deg_to_rad(20.0f), b = deg_to_rad(20.0f);
    const Vec3f toward_eye(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
    const Vec3f near = 0.5f * toward_eye;
    const auto corners = screen_quad(pv, Vec3f(0, 0, 0), near, 3.0f, width, height);
    const Vec3f left = to_window(pv, corners[0]);
    const Vec3f right = to_window(pv, corners[3]);
    EXPECT_NEAR(left[1] - right[1], 3.0f, 1e-2f);
    EXPECT_NEAR(left[0] - right[0], 0.0f, 1e-2f);
}

TEST(ClipToNear, KeepsThePartAtLeastTheNearDistanceInFront) {
    // The eye at the origin looking down -z.
    const Mat4f view = identity4();
    const float near = 0.1f;
    const struct {
        const char* name;
        Vec3f a, b;
        bool kept;
        Vec3f clipped_a, clipped_b;
    } cases[] = {
        {"wholly in front", Vec3f(0, 0, -1), Vec3f(1, 0, -5), true, Vec3f(0, 0, -1),
         Vec3f(1, 0, -5)},
        {"first end behind", Vec3f(0, -1, 4.9f), Vec3f(0, -1, -5.1f), true, Vec3f(0, -1, -0.1f),
         Vec3f(0, -1, -5.1f)},
        {"second end behind", Vec3f(2, 0, -1.1f), Vec3f(0, 0, 0.9f), true, Vec3f(2, 0, -1.1f),
         Vec3f(1, 0, -0.1f)},
        {"wholly behind", Vec3f(0, 0, 1), Vec3f(3, 0, -0.05f), false, Vec3f(0, 0, 1),
         Vec3f(3, 0, -0.05f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3f a = c.a, b = c.b;
        ASSERT_EQ(clip_to_near(view, near, &a, &b), c.kept);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a[i], c.clipped_a[i], 1e-5f) << "a " << i;
            EXPECT_NEAR(b[i], c.clipped_b[i], 1e-5f) << "b " << i;
        }
    }
}

}  // namespace
