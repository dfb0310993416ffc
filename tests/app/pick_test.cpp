// Goal picking worked out along the cursor's ray: the point it returns must be
// the one the depth read-back of the drawn quad finds.

#include <gtest/gtest.h>

#include <cmath>

#include "app/pick.h"

namespace {

constexpr int width = 1024;
constexpr int height = 768;
const Vec4i viewport(0, 0, width, height);

// The demo's start camera and projection: 45 degrees, near 0.1, far 100.
struct View {
    Vec3f eye;
    Mat4f projection_view;
};

View start_view() {
    const float a = deg_to_rad(20.0f), b = deg_to_rad(20.0f), d = 4.0f;
    const Vec3f eye(d * std::cos(a) * std::cos(b), d * std::sin(b), d * std::sin(a) * std::cos(b));
    const float n = 0.1f, f = 100.0f;
    const float t = std::tan(deg_to_rad(22.5f)) * n;
    const float r = t * width / height;
    return {eye, make_projection(false, -r, r, -t, t, n, f) *
                     look_at(eye, Vec3f(0, 0, 0), Vec3f(0, 1, 0))};
}

// Window pixel (origin lower left) and depth of a world point.
Vec3f to_window(const Mat4f& projection_view, const Vec3f& p) {
    const Vec4f clip = projection_view * Vec4f(p[0], p[1], p[2], 1.0f);
    return Vec3f((clip[0] / clip[3] + 1.0f) / 2.0f * width,
                 (clip[1] / clip[3] + 1.0f) / 2.0f * height, (clip[2] / clip[3] + 1.0f) / 2.0f);
}

// The upright quad through a goal's ground point, turned to face the camera.
Mat4f upright_model(const Vec3f& eye, float gx, float gz) {
    const float theta = rad_to_deg(std::atan2(eye[2], eye[0]));
    return translation(gx, 0, gz) * rotation_degrees(Vec3f(0, 1, 0), -(theta + 90.0f));
}

void expect_near(const Vec3f& got, const Vec3f& want, float tolerance) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

TEST(PickOnQuad, RecoversPointsOfTheQuadUnderTheCursor) {
    const View view = start_view();
    struct Case {
        const char* name;
        Mat4f model;
        int normal_axis;
        Vec3f point;
    };
    const Mat4f upright = upright_model(view.eye, 1.5f, 0.5f);
    // Points of the upright quad: model x runs sideways, model y upward.
    auto on_upright = [&](float side, float up) {
        const Vec4f p = upright * Vec4f(side, up, 0, 1);
        return Vec3f(p[0], p[1], p[2]);
    };
    const Case cases[] = {
        {"ground, near the arm", identity4(), 1, Vec3f(-1.0f, 0, 1.5f)},
        {"ground, behind the arm", identity4(), 1, Vec3f(1.2f, 0, -0.8f)},
        {"ground, inside a far corner", identity4(), 1, Vec3f(-4.9f, 0, -4.9f)},
        {"upright, lifted", upright, 2, on_upright(0.3f, 0.9f)},
        {"upright, aside and below", upright, 2, on_upright(-0.6f, -0.2f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3f at = to_window(view.projection_view, c.point);
        ASSERT_TRUE(at[0] >= 0 && at[0] < width && at[1] >= 0 && at[1] < height)
            << "the point is in view";
        expect_near(
            pick_on_quad(view.projection_view, viewport, at[0], at[1], c.model, c.normal_axis),
            c.point, 2e-3f);
    }
}

// Where the quad is not under the cursor the depth buffer keeps its clear
// value, 1: the pick lands on the far plane, as the read-back's does.
TEST(PickOnQuad, MissesLandOnTheFarPlane) {
    const View view = start_view();
    // Facing the camera from behind it: the ray meets its plane behind the eye.
    const Mat4f behind = upright_model(view.eye, 8.0f, 3.0f);
    struct Case {
        const char* name;
        float x, y;
        Mat4f model;
        int normal_axis;
    };
    const Vec3f beyond = to_window(view.projection_view, Vec3f(-7.0f, 0, -6.0f));
    const Case cases[] = {
        {"ground beyond the quad's edge", beyond[0], beyond[1], identity4(), 1},
        {"sky above the horizon", 512.0f, 760.0f, identity4(), 1},
        {"upright quad behind the camera", 512.0f, 384.0f, behind, 2},
        {"no such axis", 512.0f, 200.0f, identity4(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3f picked =
            pick_on_quad(view.projection_view, viewport, c.x, c.y, c.model, c.normal_axis);
        const Vec3f at = to_window(view.projection_view, picked);
        EXPECT_NEAR(at[0], c.x, 0.05f);
        EXPECT_NEAR(at[1], c.y, 0.05f);
        EXPECT_NEAR(at[2], 1.0f, 1e-4f) << "depth";
    }
}

// A ray that lies in the quad's plane meets only its edge.
TEST(PickOnQuad, RayInThePlaneMisses) {
    // An eye on the ground looking along it, straight at the origin.
    const Vec3f eye(0, 0, 4);
    const float n = 0.1f, f = 100.0f, t = std::tan(deg_to_rad(22.5f)) * n;
    const Mat4f projection_view =
        make_projection(false, -t, t, -t, t, n, f) * look_at(eye, Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    const Vec4i square(0, 0, 512, 512);
    const Vec3f picked = pick_on_quad(projection_view, square, 256.0f, 256.0f, identity4(), 1);
    EXPECT_NEAR(picked[2], eye[2] - f, 0.05f) << "on the far plane straight ahead";
}

}  // namespace
