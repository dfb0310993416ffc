// The substitutes the capability record chooses, run on the desktop context:
// each must draw what the desktop's own way draws.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "render/capabilities.h"
#include "render/fbo/binding.h"
#include "render/fbo/fbo.h"
#include "render/immediate.h"
#include "render/objects.h"
#include "render/projection.h"
#include "render/shading/program.h"
#include "tests/render/gl_canvas.h"
#include "tests/render/gl_environment.h"
#include "tests/render/gl_geometry_spy.h"
#include "tests/support/browser_record.h"

using gl_canvas::Canvas;
using gl_test::Rgba;
using Quarn::Capabilities;
using Quarn::Shading::ShaderProgram;
using Quarn::Shading::use_program;

namespace {

constexpr int size = 128;

using Pixels = std::vector<Rgba>;

Pixels snapshot(Canvas& canvas) {
    canvas.read();
    Pixels pixels;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x)
            pixels.push_back(canvas.at(x, y));
    }
    return pixels;
}

bool lit(const Rgba& c) {
    return c.r + c.g + c.b > 0;
}

int count_lit(const Pixels& pixels) {
    int n = 0;
    for (const Rgba& c : pixels)
        n += lit(c) ? 1 : 0;
    return n;
}

// Pixels that differ, and of those the ones with no pixel of the same colour
// within one pixel in the other picture.
struct Difference {
    int differing = 0;
    int unmatched = 0;
};

Difference compare(const Pixels& a, const Pixels& b) {
    auto same = [](const Rgba& p, const Rgba& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    auto matched = [&](const Pixels& in, int x, int y, const Rgba& c) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < size && v < size && same(in[v * size + u], c))
                    return true;
            }
        }
        return false;
    };
    Difference d;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int i = y * size + x;
            if (same(a[i], b[i]))
                continue;
            ++d.differing;
            if (!matched(b, x, y, a[i]) || !matched(a, x, y, b[i]))
                ++d.unmatched;
        }
    }
    return d;
}

Mat4f perspective(float near) {
    const float t = std::tan(deg_to_rad(22.5f)) * near;
    return make_projection(false, -t, t, -t, t, near, 100.0f);
}

// The desktop context's own record with one field changed.
template <typename Field>
Capabilities desktop_with(Field Capabilities::*field, Field value) {
    Capabilities record = Quarn::query_capabilities();
    record.*field = value;
    return record;
}

class Substitutes : public ::testing::Test {
public:
    void SetUp() override {
        lines = gl_canvas::line_program();
        halved = gl_canvas::generated_program("", "\tCOLOR(0) = vec4(color.rgb * 0.5, 1.0);\n");
    }
    void TearDown() override {
        Quarn::set_line_width(1);
        Quarn::set_blending(Quarn::Blending::off);
        Quarn::set_depth_write(true);
        use_program(nullptr);
    }

    // Draws a bit of everything immediate mode draws, in a perspective view
    // with additive blending so that every primitive shows however they
    // overlap: a gizmo's arc, a fan of triangles, overlapping quads, points,
    // and groups in which the model matrix, the program or the line width
    // changes between faces. With `hold`, all of it is drawn under one
    // FaceHold, so that held faces also stay held across the groups.
    void draw_sampler(bool hold = false) {
        const Mat4f p = perspective(0.1f);
        const Mat4f v = look_at(Vec3f(0.5f, 1.5f, 2.5f), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
        std::optional<Quarn::FaceHold> held;
        if (hold)
            held.emplace();
        use_program(lines.get());
        lines->set_matrices(p, v, identity4());
        Quarn::set_blending(Quarn::Blending::additive);
        Quarn::color(0.2f, 0.6f, 0.2f, 1);
        Quarn::begin(2, true);
        for (int i = 0; i <= 30; ++i) {
            const float a = deg_to_rad(12.0f * i);
            Quarn::vertex(Vec3f(std::cos(a), 0, std::sin(a)));
        }
        Quarn::end();
        Quarn::color(0.3f, 0.1f, 0.1f, 0.5f);
        Quarn::begin(3, false);
        for (int i = 0; i < 8; ++i) {
            const float a = deg_to_rad(45.0f * i), b = deg_to_rad(45.0f * (i + 1));
            Quarn::vertex(Vec3f(0, 0.5f, 0));
            Quarn::vertex(Vec3f(0.6f * std::cos(a), 0.3f, 0.6f * std::sin(a)));
            Quarn::vertex(Vec3f(0.6f * std::cos(b), 0.3f, 0.6f * std::sin(b)));
        }
        Quarn::end();
        Quarn::color(0.1f, 0.1f, 0.4f, 1);
        Quarn::begin(4, false);
        for (float shift : {0.0f, 0.3f}) {
            Quarn::vertex(Vec3f(-0.8f + shift, 0, -0.8f));
            Quarn::vertex(Vec3f(0.2f + shift, 0, -0.8f));
            Quarn::vertex(Vec3f(0.2f + shift, 0, 0.2f));
            Quarn::vertex(Vec3f(-0.8f + shift, 0, 0.2f));
        }
        Quarn::end();
        Quarn::color(1, 1, 1, 1);
        Quarn::begin(1, false);
        for (int i = 0; i < 5; ++i)
            Quarn::vertex(Vec3f(-1.0f + 0.4f * i, 0.8f, 0));
        Quarn::end();

        Quarn::color(0.5f, 0.2f, 0.5f, 1);
        Quarn::begin(3, false);
        Quarn::vertex(Vec3f(-1, 1, 0));
        Quarn::vertex(Vec3f(-0.5f, 1, 0));
        Quarn::vertex(Vec3f(-0.75f, 1.4f, 0));
        lines->set_model_matrix(translation(1.2f, 0, 0));
        Quarn::vertex(Vec3f(-1, 1, 0));
        Quarn::vertex(Vec3f(-0.5f, 1, 0));
        Quarn::vertex(Vec3f(-0.75f, 1.4f, 0));
        Quarn::end();
        lines->set_model_matrix(identity4());

        Quarn::color(0.9f, 0.9f, 0.1f, 1);
        Quarn::begin(2, false);
        Quarn::vertex(Vec3f(-1, -0.5f, 0));
        Quarn::vertex(Vec3f(1, -0.4f, 0));
        use_program(halved.get());
        halved->set_matrices(p, v, identity4());
        Quarn::vertex(Vec3f(-1, -0.7f, 0));
        Quarn::vertex(Vec3f(1, -0.6f, 0));
        Quarn::end();
        use_program(lines.get());

        Quarn::color(0.1f, 0.5f, 0.9f, 1);
        Quarn::begin(2, false);
        Quarn::vertex(Vec3f(-1, 0.2f, 1));
        Quarn::vertex(Vec3f(1, 0.3f, 1));
        Quarn::set_line_width(3);
        Quarn::vertex(Vec3f(-1, -0.1f, 1));
        Quarn::vertex(Vec3f(1, 0.0f, 1));
        Quarn::end();
        Quarn::set_line_width(1);
        Quarn::set_blending(Quarn::Blending::off);
    }

    std::unique_ptr<ShaderProgram> lines;
    std::unique_ptr<ShaderProgram> halved;
    Canvas canvas{size, size};
};

// Drawing the faces of a group together, with or without the one kept
// buffer, shows what drawing each face as it completes shows, to the pixel;
// under the browser's whole record too, where the lines are 1 pixel wide.
TEST_F(Substitutes, GroupedFacesMatchFacesDrawnOneByOneToThePixel) {
    const Capabilities desktop = Quarn::query_capabilities();
    Pixels expected;
    {
        ScopedRecord record(desktop);
        canvas.clear();
        draw_sampler();
        expected = snapshot(canvas);
    }
    ASSERT_GT(count_lit(expected), 2000) << "the sampler draws";
    const Capabilities grouped_kept = [] {
        Capabilities both = desktop_with(&Capabilities::grouped_immediate, true);
        both.kept_stream_buffer = true;
        return both;
    }();
    const struct {
        const char* name;
        Capabilities record;
        bool hold;
    } cases[] = {
        {"grouped", desktop_with(&Capabilities::grouped_immediate, true), false},
        {"kept buffer", desktop_with(&Capabilities::kept_stream_buffer, true), false},
        {"grouped through the kept buffer", grouped_kept, false},
        {"held across groups", desktop_with(&Capabilities::grouped_immediate, true), true},
        {"held across groups through the kept buffer", grouped_kept, true},
        {"held, drawing one by one", desktop, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecord record(c.record);
        canvas.clear();
        draw_sampler(c.hold);
        const Difference d = compare(snapshot(canvas), expected);
        EXPECT_EQ(d.differing, 0);
    }

    // The browser's record draws the wide line as a quad, so compare it with
    // its own per-face drawing.
    Capabilities per_face = browser_record();
    per_face.grouped_immediate = per_face.kept_stream_buffer = false;
    ScopedRecord one_by_one(per_face);
    canvas.clear();
    draw_sampler();
    const Pixels browser_per_face = snapshot(canvas);
    ScopedRecord browser(browser_record());
    for (const bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "held across groups" : "grouped");
        canvas.clear();
        draw_sampler(hold);
        EXPECT_EQ(compare(snapshot(canvas), browser_per_face).differing, 0);
    }
}

// A gizmo's arc of 30 segments is one draw when grouped, 30 otherwise.
TEST_F(Substitutes, AGroupIsOneDraw) {
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouped" : "one by one");
        ScopedRecord record(desktop_with(&Capabilities::grouped_immediate, grouped));
        use_program(lines.get());
        lines->set_matrices(identity4(), identity4(), identity4());
        geometry_spy::BufferData uploads;
        Quarn::begin(2, true);
        for (int i = 0; i <= 30; ++i)
            Quarn::vertex(0.02f * i, 0, 0, 1);
        Quarn::end();
        const auto drawn = geometry_spy::BufferData::vertex_uploads();
        ASSERT_EQ(drawn.size(), grouped ? 1u : 30u);
        EXPECT_EQ(drawn.front().size(), grouped ? 60u : 2u);
    }
}

// Held across groups, two groups of lines under one program and matrices go
// as one draw; whatever the library changes in between, or the end of an
// inner hold, draws the first group before it.
TEST_F(Substitutes, FacesHeldAcrossGroupsWaitForAChangeOfState) {
    const struct {
        const char* name;
        bool hold;
        void (*between)(ShaderProgram* lines, ShaderProgram* other);
        std::size_t draws;
    } cases[] = {
        {"not held", false, [](ShaderProgram*, ShaderProgram*) {}, 2},
        {"nothing between", true, [](ShaderProgram*, ShaderProgram*) {}, 1},
        {"an inner hold ends", true, [](ShaderProgram*, ShaderProgram*) { Quarn::FaceHold inner; },
         2},
        {"the caller draws them", true,
         [](ShaderProgram*, ShaderProgram*) { Quarn::draw_pending_faces(); }, 2},
        {"a model matrix", true,
         [](ShaderProgram* lines, ShaderProgram*) {
             lines->set_model_matrix(translation(0, 0.1f, 0));
         },
         2},
        {"another program", true,
         [](ShaderProgram*, ShaderProgram* other) {
             use_program(other);
             other->set_matrices(identity4(), identity4(), identity4());
         },
         2},
        {"the line width", true, [](ShaderProgram*, ShaderProgram*) { Quarn::set_line_width(2); },
         2},
        {"depth writes", true,
         [](ShaderProgram*, ShaderProgram*) { Quarn::set_depth_write(false); }, 2},
        {"blending", true,
         [](ShaderProgram*, ShaderProgram*) { Quarn::set_blending(Quarn::Blending::alpha); }, 2},
        {"the viewport", true,
         [](ShaderProgram*, ShaderProgram*) {
             Quarn::Matrices::Projection3D(Vec4i(0, 0, size, size), 45, 0.1f, 100).apply_viewport();
         },
         2},
        {"the write framebuffer", true,
         [](ShaderProgram*, ShaderProgram*) {
             Quarn::FBO::push_write();
             Quarn::FBO::pop_write();
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecord record(desktop_with(&Capabilities::grouped_immediate, true));
        use_program(lines.get());
        lines->set_matrices(identity4(), identity4(), identity4());
        std::optional<Quarn::FaceHold> hold;
        if (c.hold)
            hold.emplace();
        geometry_spy::BufferData uploads;
        Quarn::begin(2, false);
        Quarn::vertex(0, 0, 0, 1);
        Quarn::vertex(0.5f, 0, 0, 1);
        Quarn::end();
        c.between(lines.get(), halved.get());
        Quarn::begin(2, false);
        Quarn::vertex(0, 0.5f, 0, 1);
        Quarn::vertex(0.5f, 0.5f, 0, 1);
        Quarn::end();
        hold.reset();
        const auto drawn = geometry_spy::BufferData::vertex_uploads();
        EXPECT_EQ(drawn.size(), c.draws);
        std::size_t vertices = 0;
        for (const auto& upload : drawn)
            vertices += upload.size();
        EXPECT_EQ(vertices, 4u) << "every face is drawn once";
        Quarn::set_line_width(1);
        Quarn::set_depth_write(true);
        Quarn::set_blending(Quarn::Blending::off);
    }
}

float device(int pixel) {
    return (static_cast<float>(pixel) + 0.5f) * 2.0f / size - 1.0f;
}

// Lines 3 pixels wide: GL's own where it draws them, else quads facing the
// screen. Across an axis-aligned line both cover 3 pixels; across a diagonal
// the quad keeps its width square to the line (3 times root 2 = 4.2 pixels
// down a column), where GL widens along the column only.
TEST_F(Substitutes, WideLinesAsQuadsAreAsWideAsGLLines) {
    const Capabilities desktop = Quarn::query_capabilities();
    ASSERT_GE(desktop.line_width_max, 3.0f) << "this GL draws 3-pixel lines itself";
    const struct {
        const char* name;
        int x0, y0, x1, y1;
        bool column;  // count down column 64, else along row 64
        int gl_across, quads_least, quads_most;
    } cases[] = {
        {"horizontal", 16, 64, 112, 64, true, 3, 3, 3},
        {"vertical", 64, 16, 64, 112, false, 3, 3, 3},
        {"diagonal", 16, 16, 112, 112, true, 3, 4, 5},
    };
    for (const bool quads : {false, true}) {
        ScopedRecord record(quads ? browser_record() : desktop);
        use_program(lines.get());
        lines->set_matrices(identity4(), identity4(), identity4());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quads ? ", quads" : ", GL lines"));
            canvas.clear();
            Quarn::set_line_width(3);
            Quarn::color(0, 1, 1, 1);
            Quarn::begin(2, false);
            Quarn::vertex(device(c.x0), device(c.y0), 0, 1);
            Quarn::vertex(device(c.x1), device(c.y1), 0, 1);
            Quarn::end();
            Quarn::set_line_width(1);
            canvas.read();
            int across = 0;
            for (int i = 0; i < size; ++i)
                across += lit(c.column ? canvas.at(64, i) : canvas.at(i, 64)) ? 1 : 0;
            if (quads) {
                EXPECT_GE(across, c.quads_least);
                EXPECT_LE(across, c.quads_most);
            } else {
                EXPECT_EQ(across, c.gl_across);
            }
            EXPECT_TRUE(lit(canvas.at(64, 64))) << canvas.around(64, 64, 2);
        }
    }
}

// A low camera over a ground grid whose lines run behind the eye: cut at the
// near plane before drawing, from the object's buffers or in immediate mode,
// they show what GL's own clipping shows, but for single pixels where the
// rounding of the cut end moves a line's step.
TEST_F(Substitutes, LinesCutAtTheNearPlaneShowWhatGLClippingShows) {
    const Mat4f p = perspective(0.1f);
    const Vec3f eye(0.3f, 0.25f, 0.2f);
    const Mat4f v = look_at(eye, Vec3f(0, 0, -3), Vec3f(0, 1, 0));
    Quarn::Objects::ObjectRaw grid(44, 22, 2, false);
    Quarn::Vertex corner;
    corner.set_color(0.2f, 0.2f, 0.2f, 1.0f);
    unsigned int next = 0;
    // Ends behind the eye, and lines with some part beyond the near plane
    // (clip w is the distance in front of the eye).
    int behind = 0, in_front = 0;
    auto add = [&](float x0, float z0, float x1, float z1) {
        bool seen = false;
        for (const Vec3f& end : {Vec3f(x0, 0, z0), Vec3f(x1, 0, z1)}) {
            corner.set_position(end[0], end[1], end[2], 1.0f);
            grid.add_vertex(corner);
            grid.add_index(next++);
            const float w = (p * v * Vec4f(end[0], end[1], end[2], 1))[3];
            behind += w < 0.0f ? 1 : 0;
            seen = seen || w > 0.11f;
        }
        in_front += seen ? 1 : 0;
    };
    for (int i = -5; i <= 5; ++i) {
        add(-5.0f, static_cast<float>(i), 5.0f, static_cast<float>(i));
        add(static_cast<float>(i), -5.0f, static_cast<float>(i), 5.0f);
    }
    grid.update_vbo();
    grid.update_ibos();
    ASSERT_GT(behind, 5) << "lines with an end behind the eye";

    const struct {
        const char* name;
        bool retained;
    } ways[] = {{"from the object's buffers", true}, {"in immediate mode", false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Pixels pictures[2];
        for (const bool cut : {false, true}) {
            ScopedRecord record(desktop_with(&Capabilities::clips_lines_at_near_plane, !cut));
            canvas.clear();
            use_program(lines.get());
            lines->set_matrices(p, v, identity4());
            geometry_spy::BufferData uploads;
            if (way.retained) {
                grid.draw(1, false);
            } else {
                Quarn::begin(2, false);
                for (const Quarn::Vertex& end : grid.vertices) {
                    Quarn::color(end.color[0], end.color[1], end.color[2], end.color[3]);
                    Quarn::vertex(end.position[0], end.position[1], end.position[2], 1);
                }
                Quarn::end();
            }
            pictures[cut ? 1 : 0] = snapshot(canvas);
            if (!cut)
                continue;
            // What reaches the GL lies wholly in front of the eye.
            int sent = 0;
            for (const auto& upload : geometry_spy::BufferData::vertex_uploads()) {
                for (const Quarn::Vertex& end : upload) {
                    ++sent;
                    EXPECT_GT((p * v * end.position)[3], 0.0f);
                }
            }
            EXPECT_EQ(sent, 2 * in_front) << "every line partly in front is drawn, once";
        }
        const int shown = count_lit(pictures[0]);
        ASSERT_GT(shown, 500) << "the grid is drawn";
        const Difference d = compare(pictures[1], pictures[0]);
        EXPECT_EQ(d.unmatched, 0) << d.differing << " pixels differ";
        EXPECT_LE(d.differing, shown / 50) << "of " << shown;
    }
}

// Where a draw-buffer list takes attachment i only at place i, fragment
// output i writes attachment i: binding attachment 1 alone leaves output 0
// nowhere and lets output 1 through, where the desktop's list sends output 0
// to it.
TEST_F(Substitutes, DrawBuffersByIndexRouteOutputIToAttachmentI) {
    auto two_outputs = gl_canvas::generated_program("",
                                                    "\tCOLOR(0) = vec4(1.0, 0.0, 0.0, 1.0);\n"
                                                    "\tCOLOR(1) = vec4(0.0, 1.0, 0.0, 1.0);\n");
    const struct {
        const char* name;
        bool by_index;
        GLint place0, place1;
        Rgba shown;
    } cases[] = {
        {"listed in order", false, GL_COLOR_ATTACHMENT1, GL_NONE, Rgba{255, 0, 0, 255}},
        {"placed by index", true, GL_NONE, GL_COLOR_ATTACHMENT1, Rgba{0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecord record(desktop_with(&Capabilities::draw_buffers_by_index, c.by_index));
        Quarn::FBO::FBO2D target(Vec2i(8, 8), 1);
        target.attach_color(8, 0);
        target.attach_color(8, 1);
        Quarn::FBO::bind_write(&target, 1);
        GLint place0 = -1, place1 = -1;
        glGetIntegerv(GL_DRAW_BUFFER0, &place0);
        glGetIntegerv(GL_DRAW_BUFFER1, &place1);
        EXPECT_EQ(place0, c.place0);
        EXPECT_EQ(place1, c.place1);
        glViewport(0, 0, 8, 8);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        use_program(two_outputs.get());
        two_outputs->set_matrices(identity4(), identity4(), identity4());
        gl_canvas::fill_viewport();
        Quarn::FBO::bind_read(&target, 1);
        const Rgba found = gl_test::read_pixel(4, 4);
        Quarn::FBO::bind_read(nullptr);
        EXPECT_TRUE(gl_test::near(found, c.shown, 0)) << gl_test::describe(found);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    Quarn::FBO::bind_write(nullptr);
    glViewport(0, 0, size, size);
}

// 32-bit depth is integer where the GL has it, else float; either way the
// target is complete and keeps its 32 bits.
TEST_F(Substitutes, ThirtyTwoBitDepthIsIntegerOrFloat) {
    const struct {
        const char* name;
        bool integer;
        GLint format;
    } cases[] = {
        {"integer", true, GL_DEPTH_COMPONENT32},
        {"float", false, GL_DEPTH_COMPONENT32F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedRecord record(desktop_with(&Capabilities::integer_depth_32, c.integer));
        Quarn::FBO::FBO2D target(Vec2i(8, 8), 1);
        target.attach_color(8, 0);
        ASSERT_TRUE(target.attach_depth(32));
        EXPECT_TRUE(target.check_complete());
        glBindFramebuffer(GL_FRAMEBUFFER, target.name);
        GLint format = 0, bits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(bits, 32);
    }
    Quarn::FBO::bind_write(nullptr);
}

// Shaders generated in GLSL ES 3.00 on the desktop context (which
// ARB_ES3_compatibility lets take them) draw what the desktop's GLSL draws.
TEST_F(Substitutes, ESDialectShadersDrawWhatDesktopShadersDraw) {
    const Mat4f p = perspective(0.1f);
    const Mat4f v = look_at(Vec3f(0.5f, 1.5f, 2.5f), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    Pixels pictures[2];
    for (const bool es : {false, true}) {
        SCOPED_TRACE(es ? "GLSL ES" : "desktop GLSL");
        ScopedRecord record(desktop_with(&Capabilities::es_dialect, es));
        auto program = gl_canvas::line_program();
        const std::string& source = program->get_vertex_shader()->source;
        EXPECT_EQ(source.rfind(es ? "#version 300 es\n" : "#version 4", 0), 0u)
            << source.substr(0, 40);
        EXPECT_TRUE(program->valid) << program->get_compile_log() << program->get_link_log();
        canvas.clear();
        use_program(program.get());
        program->set_matrices(p, v, identity4());
        Quarn::color(0, 1, 1, 1);
        Quarn::begin(3, false);
        Quarn::vertex(Vec3f(-1, 0, -1));
        Quarn::vertex(Vec3f(1, 0, -1));
        Quarn::vertex(Vec3f(0, 0, 1));
        Quarn::end();
        use_program(nullptr);
        pictures[es ? 1 : 0] = snapshot(canvas);
    }
    EXPECT_GT(count_lit(pictures[0]), 1000);
    EXPECT_EQ(compare(pictures[1], pictures[0]).differing, 0);
}

}  // namespace
