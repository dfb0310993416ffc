#include "render/immediate.h"

#include <GL/glew.h>

#include <algorithm>

#include "math/assert_warn.h"
#include "render/capabilities.h"
#include "render/library_state.h"
#include "render/lines.h"
#include "render/shading/program.h"

namespace Quarn {

namespace {

// Passed as the format itself, so reporters see the text; it holds no conversions.
constexpr char state_message[] =
    "Incorrect state!  Are your begin/end calls matched with the correct number of vertices?";

ImmediateState& immediate() {
    return library().immediate;
}

// Sends one primitive of `count` records (a point, a line or a triangle) on
// its way: drawn now, or held with the rest of its group.
void emit(ImmediateState& s, Shading::ShaderProgram* program, const Vertex* records, int count) {
    if (!capabilities().grouped_immediate) {
        program->draw_vertices(records, count, count, false);
        return;
    }
    // Held faces are all of one size; a group that changes size draws what it holds first.
    if (!s.pending.empty() && s.pending_face_size != count)
        draw_pending_faces();
    s.pending.insert(s.pending.end(), records, records + count);
    s.pending_face_size = count;
}

void flush(ImmediateState& s) {
    Shading::ShaderProgram* program = Shading::current_program();
    assert_warn(program != nullptr, "Cannot draw a face without a current program!");
    if (program == nullptr)
        return;
    if (s.face_size == 4) {
        const Vertex first[3] = {s.face[0], s.face[1], s.face[2]};
        const Vertex second[3] = {s.face[0], s.face[2], s.face[3]};
        emit(s, program, first, 3);
        emit(s, program, second, 3);
    } else if (s.face_size == 2) {
        Vertex shaped[6];
        const LinePlan plan = plan_lines(*program);
        const int count = plan.shape(s.face[0], s.face[1], shaped);
        for (int i = 0; i < count; i += plan.face_size())
            emit(s, program, shaped + i, plan.face_size());
    } else {
        emit(s, program, s.face, s.face_size);
    }
}

}  // namespace

void begin(int vertices_per_face, bool stripped) {
    ImmediateState& s = immediate();
    assert_warn(s.face_size == -1, state_message);
    const bool size_valid = vertices_per_face >= 1 && vertices_per_face <= 4;
    assert_warn(size_valid, "Invalid number of vertices per face (%d)!", vertices_per_face);
    const bool strip_valid = !(stripped && vertices_per_face == 1);
    assert_warn(strip_valid, "Stripped single points don't make sense.");
    // A refused group leaves the state as it was, so no face can outgrow the four slots.
    if (!size_valid || !strip_valid)
        return;
    s.face_size = vertices_per_face;
    s.count = 0;
    s.stripped = stripped;
}

void color(float r, float g, float b, float a) {
    immediate().color = Vec4f(r, g, b, a);
}

void color(const Vec3f& rgb) {
    color(rgb[0], rgb[1], rgb[2], 1.0f);
}

void vertex(float x, float y, float z, float w) {
    ImmediateState& s = immediate();
    assert_warn(s.face_size != -1, state_message);
    if (s.face_size < 1 || s.face_size > 4 || s.count < 0 || s.count >= s.face_size)
        return;
    Vertex& v = s.face[s.count];
    v.set_position(x, y, z, w);
    v.set_normal(s.normal[0], s.normal[1], s.normal[2]);
    v.set_texcoord(s.texcoord[0], s.texcoord[1], s.texcoord[2], s.texcoord[3]);
    v.set_tangent(s.tangent[0], s.tangent[1], s.tangent[2], s.tangent[3]);
    v.set_color(s.color[0], s.color[1], s.color[2], s.color[3]);
    s.count += 1;
    if (s.count < s.face_size)
        return;
    flush(s);
    if (!s.stripped) {
        s.count = 0;
        return;
    }
    switch (s.face_size) {
        case 2:
            s.face[0] = s.face[1];
            s.count = 1;
            break;
        case 3:
            s.face[0] = s.face[1];
            s.face[1] = s.face[2];
            s.count = 2;
            break;
        case 4:
            s.face[0] = s.face[2];
            s.face[1] = s.face[3];
            s.count = 2;
            break;
        default:
            assert_warn(false, "Implementation error!");
            s.count = 0;
            break;
    }
}

void vertex(const Vec3f& xyz) {
    vertex(xyz[0], xyz[1], xyz[2], 1.0f);
}

void end() {
    ImmediateState& s = immediate();
    assert_warn(s.face_size != -1, state_message);
    s.face_size = -1;
    // The window's framebuffer may be swapped next, out of the library's sight.
    if (s.holds == 0 || library().current_write.fbo == nullptr)
        draw_pending_faces();
}

void set_line_width(float pixels) {
    assert_warn(pixels > 0.0f, "Line width must be positive (got %f)!", pixels);
    if (!(pixels > 0.0f))
        return;
    // Held lines were shaped, and GL lines are drawn, at the old width.
    draw_pending_faces();
    immediate().line_width = pixels;
    glLineWidth(std::min(pixels, capabilities().line_width_max));
}

void set_depth_write(bool on) {
    // Held faces were made to write depth as it was.
    draw_pending_faces();
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void set_blending(Blending mode) {
    // Held faces were made to mix as they did.
    draw_pending_faces();
    switch (mode) {
        case Blending::off:
            // The function goes back to the one the library starts with.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_BLEND);
            break;
        case Blending::alpha:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blending::additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
    }
}

FaceHold::FaceHold() : life_(immediate().hold_life) {
    immediate().holds += 1;
}

FaceHold::~FaceHold() {
    ImmediateState& s = immediate();
    // A restart or a lost context has ended this hold already, and dealt with its faces.
    if (life_ != s.hold_life)
        return;
    s.holds -= 1;
    draw_pending_faces();
}

void draw_pending_faces() {
    ImmediateState& s = immediate();
    if (s.pending.empty())
        return;
    // Faces are pending only while the program they were made under is current.
    Shading::ShaderProgram* program = Shading::current_program();
    if (program != nullptr) {
        program->draw_vertices(s.pending.data(), static_cast<int>(s.pending.size()),
                               s.pending_face_size, false);
    }
    s.pending.clear();
}

}  // namespace Quarn
