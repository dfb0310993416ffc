#include "app/my_frame.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "app/arm.h"
#include "app/framing.h"
#include "app/mark_sizes.h"
#include "app/pick.h"
#include "platform/platform.h"
#include "render/capabilities.h"
#include "render/immediate.h"
#include "render/objects.h"
#include "render/projection.h"
#include "render/quarn.h"
#include "render/shading/builtin.h"
#include "render/shading/shader.h"
#include "windowing/input/events.h"
#include "windowing/input/input_state.h"

bool running = true;
Orv::Context* context = nullptr;
Quarn::Shading::ShaderProgram* program_lines = nullptr;
Quarn::Shading::ShaderProgram* program_points = nullptr;
int window_width = 1024;
int window_height = 768;
Matrix<float, 2, 1> camera_angles(camera_start_azimuth, camera_start_elevation);
float camera_distance = camera_start_distance;
bool keep_width_when_narrow = false;

namespace {

// Asked of the scene's target; the driver or the memory budget may keep fewer.
constexpr int scene_samples = 32;

using Quarn::Shading::ShaderFragment;
using Quarn::Shading::ShaderProgram;
using Quarn::Shading::ShaderVertex;

ShaderProgram* build_program(const std::string& code_eye, const std::string& fragment_body) {
    auto* program = new ShaderProgram();
    program->add_vertex_shader(new ShaderVertex(context, "", "", code_eye));
    program->add_fragment_shader(new ShaderFragment(context, fragment_body));
    program->build();
    return program;
}

bool all_finite(const Vec3f& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The scene's colour attachment: 1, or 0 where fragment output 0 reaches
// colour attachment 0 only.
int scene_color_index() {
    return Quarn::capabilities().draw_buffers_by_index ? 0 : 1;
}

// The scene point under the window point (x, y) on the picking quad (see
// pick_on_quad), read back from the depth buffer: the quad is drawn under
// that one pixel alone, so that the read waits for one pixel's work, not the
// window's.
Vec3f pick_by_depth(const Mat4f& projection, const Mat4f& view, const Mat4f& model, bool upright,
                    float x, float y) {
    const int pixel_x = round_half_up(x);
    const int pixel_y = round_half_up(y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(pixel_x, pixel_y, 1, 1);
    glClear(GL_DEPTH_BUFFER_BIT);
    ShaderProgram* nop = Quarn::Shading::get_builtin_nop_program(context);
    Quarn::Shading::use_program(nop);
    nop->set_matrices(projection, view, model);
    Quarn::begin(4, false);
    if (upright) {
        Quarn::vertex(-5, -5, 0, 1);
        Quarn::vertex(5, -5, 0, 1);
        Quarn::vertex(5, 5, 0, 1);
        Quarn::vertex(-5, 5, 0, 1);
    } else {
        Quarn::vertex(-5, 0, -5, 1);
        Quarn::vertex(5, 0, -5, 1);
        Quarn::vertex(5, 0, 5, 1);
        Quarn::vertex(-5, 0, 5, 1);
    }
    Quarn::end();
    const float depth = Quarn::Matrices::read_depth(pixel_x, pixel_y);
    glDisable(GL_SCISSOR_TEST);
    const Vec4i& viewport = Quarn::Matrices::current_viewport();
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    return Quarn::Matrices::unproject(projection * view, Vec3f(x, y, depth));
}

}  // namespace

void set_scene_state() {
    glClearColor(0, 0, 0, 1);
    // ES always lets shaders size points, and has no such enable.
    if (!Quarn::capabilities().es_api)
        glEnable(GL_PROGRAM_POINT_SIZE);
}

TargetLimits query_target_limits() {
    GLint renderbuffer = 0, samples = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    TargetLimits limits{std::min(renderbuffer, viewport[0]), std::min(renderbuffer, viewport[1]),
                        std::clamp(static_cast<int>(samples), 1, scene_samples)};
    // Older drivers, and WebGL 2, have no separate framebuffer limit; asking
    // them is an error.
    if (GLEW_VERSION_4_3 || GLEW_ARB_framebuffer_no_attachments) {
        GLint width = 0, height = 0;
        glGetIntegerv(GL_MAX_FRAMEBUFFER_WIDTH, &width);
        glGetIntegerv(GL_MAX_FRAMEBUFFER_HEIGHT, &height);
        limits.max_width = std::min(limits.max_width, static_cast<int>(width));
        limits.max_height = std::min(limits.max_height, static_cast<int>(height));
    }
    return limits;
}

TargetChoice choose_target(int width, int height, const TargetLimits& limits) {
    const double w = std::max(width, 1), h = std::max(height, 1);
    double scale = std::min({1.0, limits.max_width / w, limits.max_height / h});
    const double pixels = std::floor(w * scale) * std::floor(h * scale);
    const double budget = static_cast<double>(target_sample_budget);
    // The driver's count, then each power of two below it.
    int samples = std::max(limits.samples, 1);
    while (samples > 1 && pixels * samples > budget) {
        const int power = 1 << static_cast<int>(std::floor(std::log2(samples)));
        samples = power < samples ? power : samples / 2;
    }
    if (pixels * samples > budget)
        scale = std::min(scale, std::sqrt(budget / (w * h)));
    auto side = [scale](double length, int most) {
        return std::clamp(static_cast<int>(std::floor(length * scale)), 1, std::max(most, 1));
    };
    return {Vec2i(side(w, limits.max_width), side(h, limits.max_height)), samples};
}

MyFrame::MyFrame()
    : FrameBase(
          nullptr,
          Orv::Flags::Style::BORDER | Orv::Flags::Style::RESIZABLE | Orv::Flags::Style::TITLE,
          Orv::Flags::Button::MINIMIZE | Orv::Flags::Button::MAXIMIZE | Orv::Flags::Button::CLOSE) {
    make_gl_objects();

    set_title(window_title);
    // The same size to the eye at any display scaling, drawn in the screen's
    // own pixels; the resize that follows gives the target that size.
    const float scale = pixel_scale();
    set_size(static_cast<int>(std::lround(window_width * scale)),
             static_cast<int>(std::lround(window_height * scale)));
    set_position(200, 100);
    set_show_state(Orv::Frame::SHOWN, 0);
    Platform::trace_startup("window shown");
}

MyFrame::~MyFrame() {
    release_gl_objects();
}

void MyFrame::make_gl_objects() {
    rebuild_fbo();
    Platform::trace_startup("scene target");

    program_lines = build_program("", "\tCOLOR(0) = color;\n");
    build_points_program(marks_now().point_size_code);
    Platform::trace_startup("programs");

    grid = new Quarn::Objects::ObjectRaw(44, 22, 2, false);
    Quarn::Vertex corner;
    corner.set_color(0.2f, 0.2f, 0.2f, 1.0f);
    unsigned int next_index = 0;
    auto add_segment = [&](float x0, float z0, float x1, float z1) {
        corner.set_position(x0, 0.0f, z0, 1.0f);
        grid->add_vertex(corner);
        corner.set_position(x1, 0.0f, z1, 1.0f);
        grid->add_vertex(corner);
        grid->add_index(next_index++);
        grid->add_index(next_index++);
    };
    for (int i = -5; i <= 5; ++i)
        add_segment(-5.0f, static_cast<float>(i), 5.0f, static_cast<float>(i));
    for (int j = -5; j <= 5; ++j)
        add_segment(static_cast<float>(j), -5.0f, static_cast<float>(j), 5.0f);
    grid->update_vbo();
    grid->update_ibos();
    Platform::trace_startup("grid");
}

const MarkSizes& MyFrame::marks_now() {
    const float scale =
        pixel_scale() * framing_scale(size.width, size.height, keep_width_when_narrow);
    if (scale != marks_scale) {
        marks = mark_sizes(scale);
        marks_scale = scale;
    }
    return marks;
}

void MyFrame::build_points_program(const std::string& point_size_code) {
    delete program_points;
    program_points =
        build_program(point_size_code,
                      "\tvec2 del = gl_PointCoord - vec2(0.5);\n\tif (length(del)>0.5) discard;\n\n"
                      "\tCOLOR(0) = color;\n");
    points_code = point_size_code;
}

void MyFrame::release_gl_objects() {
    delete grid;
    grid = nullptr;
    delete program_lines;
    program_lines = nullptr;
    delete program_points;
    program_points = nullptr;
    delete fbo;
    fbo = nullptr;
}

// The rendering library's objects go after the window's, which may still
// name them, and come back before them.
void MyFrame::on_context_lost() {
    release_gl_objects();
    help.release_gl();
    solver_view.release_gl();
    Quarn::context_lost();
}

void MyFrame::on_context_restored() {
    Quarn::context_restored();
    set_scene_state();
    make_gl_objects();
}

void MyFrame::on_frame_resize(const Orv::Input::Events::EventFrameResize& event) {
    window_width = event.width;
    window_height = event.height;
    rebuild_fbo();
}

void MyFrame::on_frame_close(const Orv::Input::Events::EventFrameClose&) {
    running = false;
}

void MyFrame::on_key_down(const Orv::Input::Events::EventKeyDown& event) {
    // Ctrl and the arrows orbit; so do Shift and the arrows, where the system
    // takes Ctrl and the arrows for itself (macOS's Spaces and Mission
    // Control) and no system or browser takes Shift and the arrows.
    const bool orbit_keys = Orv::Input::is_key_down(input, Platform::VK_CONTROL) ||
                            Orv::Input::is_key_down(input, Platform::VK_SHIFT);
    switch (event.key) {
        case Platform::VK_ESCAPE:
            running = false;
            break;
        case 'S':
            update_arm();
            break;
        case Platform::VK_LEFT:
        case Platform::VK_RIGHT:
        case Platform::VK_UP:
        case Platform::VK_DOWN: {
            // Each press, and each of the system's repeats while held: the
            // camera turns as a 5-pixel right drag that way would turn it,
            // or the goal steps over the ground in the camera's frame.
            const int across = event.key == Platform::VK_LEFT    ? -1
                               : event.key == Platform::VK_RIGHT ? 1
                                                                 : 0;
            const int along = event.key == Platform::VK_UP     ? 1
                              : event.key == Platform::VK_DOWN ? -1
                                                               : 0;
            if (orbit_keys)
                orbit(static_cast<float>(5 * across), static_cast<float>(-5 * along));
            else
                step_goal_in_view(goal_key_step * static_cast<float>(across),
                                  goal_key_step * static_cast<float>(along), 0.0f);
            break;
        }
        case Platform::VK_PRIOR:
            step_goal_in_view(0.0f, 0.0f, goal_key_step);
            break;
        case Platform::VK_NEXT:
            step_goal_in_view(0.0f, 0.0f, -goal_key_step);
            break;
        case Platform::VK_OEM_PLUS:
        case Platform::VK_ADD:
            zoom(1);
            break;
        case Platform::VK_OEM_MINUS:
        case Platform::VK_SUBTRACT:
            zoom(-1);
            break;
        case Platform::VK_F1:
            help_shown = !help_shown;
            break;
        case Platform::VK_F2:
            toggle_solver_panel();
            break;
        case Platform::VK_HOME:
            camera_angles = Matrix<float, 2, 1>(camera_start_azimuth, camera_start_elevation);
            camera_distance = camera_start_distance;
            break;
        default:
            break;
    }
}

void MyFrame::on_event(const Orv::Input::Events::EventBase&) {
    // One degree per pixel at 100 % scaling, so the same hand motion turns
    // the camera as far on any screen.
    if (input->buttons[2]) {
        const float scale = pixel_scale();
        orbit(static_cast<float>(input->delta.x) / scale,
              static_cast<float>(input->delta.y) / scale);
    }
    if (input->scroll.y > 0)
        zoom(1);
    else if (input->scroll.y < 0)
        zoom(-1);
}

void MyFrame::orbit(float azimuth, float elevation) {
    camera_angles[0] += azimuth;
    camera_angles[1] += elevation;
}

void MyFrame::zoom(int steps_in) {
    if (steps_in > 0)
        camera_distance = clamp(camera_distance * 0.9f, camera_distance_min, camera_distance_max);
    else if (steps_in < 0)
        camera_distance =
            clamp(camera_distance * 1.1111112f, camera_distance_min, camera_distance_max);
}

// Right is the camera's right on the ground, forward the ground direction
// away from it; up is the world's.
void MyFrame::step_goal_in_view(float right, float forward, float up) {
    const float a = deg_to_rad(camera_angles[0]);
    const float away_x = -std::cos(a), away_z = -std::sin(a);
    const float right_x = std::sin(a), right_z = -std::cos(a);
    const Vec3f goal = effector->goal;
    effector->goal = Vec3f(clamp(goal[0] + right * right_x + forward * away_x, -10, 10),
                           clamp(goal[1] + up, -10, 10),
                           clamp(goal[2] + right * right_z + forward * away_z, -10, 10));
}

// A minimized window reports a client area of 0 x 0; the old target is kept
// until a real size comes, since an empty renderbuffer cannot be drawn into.
// A target of the chosen size and samples is kept too: every frame clears it,
// and making one costs as much as several frames (the window's first size,
// position and show each report the size it already has).
void MyFrame::rebuild_fbo() {
    // Without its GL the target is made when the GL comes back.
    if (window_width < 1 || window_height < 1 || context_lost)
        return;
    // Beyond the driver's limits the target would be incomplete and the picture blank.
    const TargetChoice target = choose_target(window_width, window_height, query_target_limits());
    if (fbo != nullptr && fbo->size[0] == target.size[0] && fbo->size[1] == target.size[1] &&
        fbo->samples == target.samples)
        return;
    delete fbo;
    fbo = new Quarn::FBO::FBO2D(target.size, target.samples);
    fbo->attach_color(8, scene_color_index());
    fbo->attach_depth(32);
}

Vec3f MyFrame::camera_position() const {
    const float a = deg_to_rad(camera_angles[0]);
    const float b = deg_to_rad(camera_angles[1]);
    const float d = camera_distance;
    return Vec3f(d * std::cos(a) * std::cos(b), d * std::sin(b), d * std::sin(a) * std::cos(b));
}

void MyFrame::draw() {
    // Nothing is visible while minimized, and a zero-sized view has no aspect.
    if (size.width < 1 || size.height < 1 || fbo == nullptr)
        return;
    const float fov = vertical_field_of_view(size.width, size.height, keep_width_when_narrow);
    Quarn::Matrices::Projection3D projection(Vec4i(0, 0, size.width, size.height), fov, 0.1f,
                                             100.0f);
    projection.apply_viewport();
    const Mat4f p = projection.projection_matrix();
    const Mat4f v = look_at(camera_position(), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    // The window's scale follows it between screens, and on Wayland arrives
    // after the first frames; points are sized by the program's own code.
    const MarkSizes& marks = marks_now();
    if (marks.point_size_code != points_code)
        build_points_program(marks.point_size_code);

    if (input->buttons[0])
        drag_goal(p, v);

    // The scene fills the target, which may be smaller than the window; the
    // projection keeps the window's shape.
    Quarn::Matrices::Projection3D(Vec4i(0, 0, fbo->size[0], fbo->size[1]), fov, 0.1f, 100.0f)
        .apply_viewport();
    Quarn::FBO::bind_write(fbo, scene_color_index());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    {
        // Where faces are drawn in groups, consecutive groups under the same
        // program, matrices and blending go together; the hold ends before
        // the frame is presented.
        Quarn::FaceHold hold;
        Quarn::Shading::use_program(program_points);
        program_points->set_projection_matrix(p);
        program_points->set_view_matrix(v);
        arm->draw_joint_points(program_points);
        arm->draw_markers(program_points);

        Quarn::Shading::use_program(program_lines);
        program_lines->set_projection_matrix(p);
        program_lines->set_view_matrix(v);
        program_lines->set_model_matrix(identity4());
        grid->draw(1, false);

        Quarn::set_line_width(marks.bone_width);
        program_lines->set_model_matrix(identity4());
        Quarn::color(0, 1, 1, 1);
        arm->draw_bones(program_lines);
        Quarn::set_line_width(1);

        Quarn::set_blending(Quarn::Blending::additive);
        arm->draw_joint_gizmos(program_lines);
        Quarn::set_blending(Quarn::Blending::off);

        const Vec3f goal = effector->goal;
        const float gx = goal[0], gz = goal[2];
        program_lines->set_model_matrix(identity4());
        Quarn::begin(2, false);
        Quarn::color(1, 0.5f, 0, 1);
        Quarn::vertex(gx, 0, gz, 1);
        Quarn::vertex(goal[0], goal[1], goal[2], 1);
        Quarn::vertex(static_cast<float>(static_cast<int>(std::floor(gx))), 0, gz, 1);
        Quarn::vertex(static_cast<float>(static_cast<int>(std::ceil(gx))), 0, gz, 1);
        Quarn::vertex(gx, 0, static_cast<float>(static_cast<int>(std::floor(gz))), 1);
        Quarn::vertex(gx, 0, static_cast<float>(static_cast<int>(std::ceil(gz))), 1);
        Quarn::end();
    }

    projection.apply_viewport();
    present();
    if (help_shown)
        help.draw(size.width, size.height, pixel_scale());
    if (solver_shown) {
        solver.read(*arm, *effector, arm_counters(), clock_seconds());
        solver_view.draw(solver, size.width, size.height, pixel_scale());
    }
}

void MyFrame::toggle_solver_panel() {
    solver_shown = !solver_shown;
    if (solver_shown)
        solver.start(arm_counters());
    else
        solver_view.hide();
}

double MyFrame::clock_seconds() {
    const std::uint32_t now = Platform::time_get_time();
    if (!clock_started)
        clock_ms = now;
    clock_started = true;
    clock_total += static_cast<std::uint32_t>(now - clock_ms) / 1000.0;
    clock_ms = now;
    return clock_total;
}

// Resolves the scene into the single-sample companion and copies that to the
// window's back buffer over the current viewport.
void MyFrame::present() {
    Quarn::FBO::bind_write(nullptr);
    // Read from the companion just resolved: reading the multisampled target
    // itself would make the copy a second, identical resolve. A one-sample
    // target has no companion and is read directly.
    Quarn::FBO::FBOBase* source = fbo;
    if (fbo->resolve_target) {
        // Only the colour is copied on; the depth of the scene is read by
        // nothing after the frame, so it is not resolved.
        fbo->resolve(scene_color_index(), GL_COLOR_BUFFER_BIT);
        source = fbo->resolve_target.get();
    }
    Quarn::FBO::bind_read(source, scene_color_index());
    const Vec4i& to = Quarn::Matrices::current_viewport();
    if (fbo->size[0] == to[2] && fbo->size[1] == to[3]) {
        Quarn::FBO::copy_bound(GL_COLOR_BUFFER_BIT, Quarn::FBO::CopyFilter::nearest);
    } else {
        glBlitFramebuffer(0, 0, fbo->size[0], fbo->size[1], to[0], to[1], to[0] + to[2],
                          to[1] + to[3], GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    Quarn::FBO::bind_read(nullptr);
}

// Moves the goal to the scene point under the cursor on an invisible plane:
// the ground, or with Shift the upright plane through the goal facing the
// camera. Where the GL reads depth back it comes from the window's own
// buffer, which the previous frame's copy left bound; elsewhere the cursor's
// ray meets the same quad in closed form.
void MyFrame::drag_goal(const Mat4f& projection, const Mat4f& view) {
    // NOTE: X11 keeps reporting the pointer while a button is held outside the
    // window; depth outside the window is undefined, so the pick stays on the
    // window's edge.
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    const float x = clamp(static_cast<float>(input->position.x), 0.0f, width - 1.0f);
    const float y = clamp(height - static_cast<float>(input->position.y), 0.0f, height - 1.0f);
    const Vec3f goal = effector->goal;
    const bool upright = Orv::Input::is_key_down(input, Platform::VK_SHIFT);
    Mat4f model = identity4();
    if (upright) {
        const Vec3f eye = camera_position();
        const float theta = rad_to_deg(std::atan2(eye[2], eye[0]));
        model =
            translation(goal[0], 0, goal[2]) * rotation_degrees(Vec3f(0, 1, 0), -(theta + 90.0f));
    }
    const Vec3f picked = Quarn::capabilities().depth_read_back
                             ? pick_by_depth(projection, view, model, upright, x, y)
                             : pick_on_quad(projection * view, Quarn::Matrices::current_viewport(),
                                            x, y, model, upright ? 2 : 1);
    if (!all_finite(picked))
        return;
    effector->goal =
        Vec3f(clamp(picked[0], -10, 10), clamp(picked[1], -10, 10), clamp(picked[2], -10, 10));
}
