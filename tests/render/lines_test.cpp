// Lines where the GL falls short, without a display: the cut at the near
// plane, wide lines as screen-facing quads, and the plan that chooses between
// them; the draw-buffer placement and the capability decisions beside them.

#include <gtest/gtest.h>

#include <cmath>

#include "render/capabilities.h"
#include "render/fbo/binding.h"
#include "render/lines.h"

namespace {

using Quarn::Vertex;

constexpr int width = 1024;
constexpr int height = 768;

// The demo's start camera: 4 from the origin at azimuth and elevation 20 degrees, 45 degrees of
// view from 0.1 to 100.
Mat4f start_projection_view() {
    const float a = deg_to_rad(20.0f), b = deg_to_rad(20.0f), d = 4.0f;
    const Vec3f eye(d * std::cos(a) * std::cos(b), d * std::sin(b), d * std::sin(a) * std::cos(b));
    const float n = 0.1f, f = 100.0f, t = std::tan(deg_to_rad(22.5f)) * n, r = t * width / height;
    return make_projection(false, -r, r, -t, t, n, f) *
           look_at(eye, Vec3f(0, 0, 0), Vec3f(0, 1, 0));
}

Vec4f point(const Vec3f& p) {
    return Vec4f(p[0], p[1], p[2], 1.0f);
}

Vertex at(float x, float y, float z, const Vec4f& color = Vec4f(1, 1, 1, 1)) {
    Vertex v;
    v.set_position(x, y, z, 1.0f);
    v.set_color(color[0], color[1], color[2], color[3]);
    return v;
}

// Window pixel and depth of a homogeneous point.
Vec3f to_window(const Mat4f& to_clip, const Vec4f& p) {
    const Vec4f clip = to_clip * p;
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
        const auto corners = Quarn::screen_quad(pv, point(c.a), point(c.b), c.wide, width, height);
        const Vec3f ends[2] = {to_window(pv, point(c.a)), to_window(pv, point(c.b))};
        const float sx = ends[1][0] - ends[0][0], sy = ends[1][1] - ends[0][1];
        const float length = std::sqrt(sx * sx + sy * sy);
        // a+, b+, b-, a-: each corner beside its end, + on the left of a -> b.
        const int end_of[4] = {0, 1, 1, 0};
        const float side_of[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            const Vec3f on = to_window(pv, corners[i]);
            const Vec3f& end = ends[end_of[i]];
            const float ox = on[0] - end[0], oy = on[1] - end[1];
            EXPECT_NEAR((sx * oy - sy * ox) / length, side_of[i] * c.wide / 2.0f, 1e-2f)
                << "corner " << i << " across";
            EXPECT_NEAR((sx * ox + sy * oy) / length, 0.0f, 1e-2f) << "corner " << i << " along";
            EXPECT_NEAR(on[2], end[2], 1e-5f) << "corner " << i << " depth";
        }
    }
}

// A segment seen end-on has no direction on the screen; it still gets a quad
// the width wide, here across the x axis.
TEST(ScreenQuad, SegmentSeenEndOnIsWidenedSideways) {
    const Mat4f pv = start_projection_view();
    const float a = deg_to_rad(20.0f), b = deg_to_rad(20.0f);
    const Vec3f toward_eye(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
    const auto corners =
        Quarn::screen_quad(pv, Vec4f(0, 0, 0, 1), point(0.5f * toward_eye), 3.0f, width, height);
    const Vec3f left = to_window(pv, corners[0]);
    const Vec3f right = to_window(pv, corners[3]);
    EXPECT_NEAR(left[1] - right[1], 3.0f, 1e-2f);
    EXPECT_NEAR(left[0] - right[0], 0.0f, 1e-2f);
}

// The eye at the origin looking down -z, near plane at 0.1: the cut keeps what
// lies beyond it (a hair more), with the colour GL's clipping would give the
// cut end.
TEST(CutAtNearPlane, KeepsThePartInFrontOfTheNearPlane) {
    const Mat4f projection = make_projection(false, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f, 100.0f);
    const Vec4f red(1, 0, 0, 1), blue(0, 0, 1, 1);
    const struct {
        const char* name;
        Vertex a, b;
        bool kept;
        Vec3f cut_a, cut_b;
        float red_at_a, red_at_b;
    } cases[] = {
        {"wholly in front", at(0, 0, -1, red), at(1, 0, -5, blue), true, Vec3f(0, 0, -1),
         Vec3f(1, 0, -5), 1.0f, 0.0f},
        {"first end behind", at(0, -1, 4.9f, red), at(0, -1, -5.1f, blue), true,
         Vec3f(0, -1, -0.1f), Vec3f(0, -1, -5.1f), 0.5f, 0.0f},
        {"second end behind", at(2, 0, -1.1f, red), at(0, 0, 0.9f, blue), true, Vec3f(2, 0, -1.1f),
         Vec3f(1, 0, -0.1f), 1.0f, 0.5f},
        {"wholly behind the near plane", at(0, 0, 1, red), at(3, 0, -0.05f, blue), false,
         Vec3f(0, 0, 1), Vec3f(3, 0, -0.05f), 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vertex a = c.a, b = c.b;
        ASSERT_EQ(Quarn::cut_at_near_plane(projection, &a, &b), c.kept);
        // A hair beyond the near plane: within a thousandth of its distance.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.position[i], c.cut_a[i], 2e-4f) << "a " << i;
            EXPECT_NEAR(b.position[i], c.cut_b[i], 2e-4f) << "b " << i;
        }
        EXPECT_NEAR(a.color[0], c.red_at_a, 1e-3f);
        EXPECT_NEAR(b.color[0], c.red_at_b, 1e-3f);
        if (c.kept) {
            EXPECT_LT(a.position[2], -0.1f) << "a cut end stays in view";
            EXPECT_LT(b.position[2], -0.1f);
        }
    }
}

// The plan passes a line through untouched where the GL draws it as asked,
// cuts it where the GL would drop it, and widens it into two triangles where
// it is wider than the GL draws.
TEST(LinePlan, ShapesALineOnlyWhereTheGLFallsShort) {
    const Mat4f pv = start_projection_view();
    const Vertex inside_a = at(0, 0, 0), inside_b = at(0, 0.5f, 0);
    // From beside the eye (4 units out at the start camera) to the origin.
    const Vertex behind = at(4.5f, 1.6f, 1.5f), origin = at(0, 0, 0);
    struct Case {
        const char* name;
        bool cut;
        float quad_width;
        const Vertex *a, *b;
        int written;
        bool untouched;
    };
    const Case cases[] = {
        {"as asked", false, 0.0f, &inside_a, &inside_b, 2, true},
        {"as asked, end behind the eye", false, 0.0f, &behind, &origin, 2, true},
        {"cut, wholly in front", true, 0.0f, &inside_a, &inside_b, 2, true},
        {"cut, end behind the eye", true, 0.0f, &behind, &origin, 2, false},
        {"wide", false, 3.0f, &inside_a, &inside_b, 6, false},
        {"wide, end behind the eye", false, 3.0f, &behind, &origin, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quarn::LinePlan plan;
        plan.to_clip = pv;
        plan.cut_at_near = c.cut;
        plan.quad_width = c.quad_width;
        plan.viewport_width = width;
        plan.viewport_height = height;
        Vertex out[6];
        ASSERT_EQ(plan.shape(*c.a, *c.b, out), c.written);
        EXPECT_EQ(plan.face_size(), c.written == 6 ? 3 : 2);
        const bool same = out[0].position == c.a->position && out[1].position == c.b->position;
        EXPECT_EQ(same, c.untouched);
        // Everything written lies in front of the eye.
        if (c.cut || c.quad_width > 0.0f) {
            for (int i = 0; i < c.written; ++i)
                EXPECT_GT((pv * out[i].position)[3], 0.0f) << "record " << i;
        }
    }
    Quarn::LinePlan wide;
    wide.to_clip = pv;
    wide.cut_at_near = true;
    wide.quad_width = 3.0f;
    Vertex out[6];
    EXPECT_EQ(wide.shape(at(4.5f, 1.6f, 1.5f), at(4.6f, 1.7f, 1.6f), out), 0)
        << "nothing of a line wholly behind the eye is left";
}

// A GL that takes COLOR_ATTACHMENTi only at place i of a draw-buffer list.
TEST(PlacedByIndex, PutsEachAttachmentAtItsOwnPlace) {
    const GLenum c0 = GL_COLOR_ATTACHMENT0, c1 = GL_COLOR_ATTACHMENT1, c3 = GL_COLOR_ATTACHMENT3;
    const struct {
        const char* name;
        std::vector<GLenum> buffers, placed;
    } cases[] = {
        {"attachment 0 alone", {c0}, {c0}},
        {"attachment 1 alone", {c1}, {GL_NONE, c1}},
        {"out of order, with a gap", {c3, c0}, {c0, GL_NONE, GL_NONE, c3}},
        {"the last attachment",
         {GL_COLOR_ATTACHMENT15},
         [] {
             std::vector<GLenum> places(16, GL_NONE);
             places[15] = GL_COLOR_ATTACHMENT15;
             return places;
         }()},
        {"none", {GL_NONE}, {GL_NONE}},
        {"an empty list", {}, {GL_NONE}},
        {"the back buffer is no attachment", {GL_BACK}, {GL_NONE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Quarn::FBO::placed_by_index(c.buffers), c.placed);
    }
}

// What a GL can and cannot do, where the library's drawing depends on it.
struct Abilities {
    // Takes the desktop enables GL_TEXTURE_CUBE_MAP_SEAMLESS and GL_PROGRAM_POINT_SIZE.
    bool desktop_enables;
    // Compiles desktop GLSL (#version 400 core and the like).
    bool desktop_glsl;
    // glReadPixels reads GL_DEPTH_COMPONENT.
    bool reads_depth;
    // Makes GL_DEPTH_COMPONENT32 renderbuffers.
    bool integer_depth_32;
    // A glDrawBuffers list may hold GL_COLOR_ATTACHMENTi at any place.
    bool draw_buffers_anywhere;
    // Clips a line with an end behind the eye at the near plane, whichever backend draws.
    bool clips_lines_at_near_plane;
    // A browser checks every draw call before a rasterizer, maybe in software, runs it.
    bool draws_checked_one_by_one;
};

// A desktop core profile can do all of it, and nothing stands between its calls and the driver.
constexpr Abilities desktop_gl{true, true, true, true, true, true, false};
// OpenGL ES 3.0 to 3.2 has none of the desktop enables, compiles GLSL ES only, reads back colour
// only, has 32-bit depth in float only (DEPTH_COMPONENT32F), and takes attachment i at place i
// of a draw-buffer list; its lines clip as desktop GL's do.
constexpr Abilities gl_es_3{false, false, false, false, false, true, false};
// WebGL 2 is ES 3.0 as a browser offers it: every call checked, and drawn by a backend the page
// cannot name, Chromium's Vulkan among them, which drops a line with an end behind the eye.
constexpr Abilities webgl_2{false, false, false, false, false, false, true};

// Each GL the demo meets, by the GL_VERSION text it reports and the widest
// aliased line it draws: wherever that GL lacks an ability the record chooses
// the substitute, and nowhere else. An ES context outside a browser has ES's
// limits but none of the browser's, and a desktop GL that draws only 1-pixel
// lines is a desktop GL all the same.
TEST(DecideCapabilities, GivesEachGLTheSubstitutesItsOwnLimitsCallFor) {
    const struct {
        const char* name;
        const char* version;
        float reported_widest_line;
        Abilities can;
        float widest_line;
    } gls[] = {
        {"desktop GL 4.5 core, Mesa llvmpipe", "4.5 (Core Profile) Mesa 22.3.6", 255.0f, desktop_gl,
         255.0f},
        {"desktop GL 4.6, NVIDIA", "4.6.0 NVIDIA 535.54.03", 10.0f, desktop_gl, 10.0f},
        {"desktop GL 4.1 core over Metal, 1-pixel lines only", "4.1 Metal - 88.1", 1.0f, desktop_gl,
         1.0f},
        {"GL ES 3.2, Mesa", "OpenGL ES 3.2 Mesa 22.3.6", 255.0f, gl_es_3, 255.0f},
        {"GL ES 3.0, ANGLE in an application",
         "OpenGL ES 3.0.0 (ANGLE 2.1.19916 git hash: 8f8ba3a3ba2d)", 1.0f, gl_es_3, 1.0f},
        {"WebGL 2, Chromium", "OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", 1.0f, webgl_2,
         1.0f},
        {"WebGL 2, Firefox, which names no ES behind it", "OpenGL ES 3.0 (WebGL 2.0)", 1.0f,
         webgl_2, 1.0f},
        {"WebGL 2 over a driver that draws wider lines", "OpenGL ES 3.0 (WebGL 2.0)", 7.375f,
         webgl_2, 7.375f},
        // Every GL draws 1-pixel aliased lines, whatever a failed query left.
        {"no version text, no line range", "", 0.0f, desktop_gl, 1.0f},
    };
    for (const auto& gl : gls) {
        SCOPED_TRACE(gl.name);
        const Quarn::Capabilities got =
            Quarn::decide_capabilities(gl.version, gl.reported_widest_line);
        EXPECT_EQ(got.es_api, !gl.can.desktop_enables) << "es_api";
        EXPECT_EQ(got.es_dialect, !gl.can.desktop_glsl) << "es_dialect";
        EXPECT_EQ(got.depth_read_back, gl.can.reads_depth) << "depth_read_back";
        EXPECT_EQ(got.integer_depth_32, gl.can.integer_depth_32) << "integer_depth_32";
        EXPECT_EQ(got.draw_buffers_by_index, !gl.can.draw_buffers_anywhere)
            << "draw_buffers_by_index";
        EXPECT_EQ(got.clips_lines_at_near_plane, gl.can.clips_lines_at_near_plane)
            << "clips_lines_at_near_plane";
        EXPECT_EQ(got.grouped_immediate, gl.can.draws_checked_one_by_one) << "grouped_immediate";
        EXPECT_EQ(got.kept_stream_buffer, gl.can.draws_checked_one_by_one) << "kept_stream_buffer";
        EXPECT_EQ(got.line_width_max, gl.widest_line) << "line_width_max";
    }
}

}  // namespace
