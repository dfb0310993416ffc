#pragma once

#include <cstdint>
#include <string>

#include "app/help_overlay.h"
#include "app/mark_sizes.h"
#include "app/solver_panel.h"
#include "app/solver_panel_view.h"
#include "math/matrix.h"
#include "render/fbo/fbo.h"
#include "render/shading/program.h"
#include "windowing/context.h"
#include "windowing/frame.h"

namespace Quarn::Objects {
class ObjectRaw;
}

constexpr char window_title[] = "Inverse Kinematics - Tovald - 2014";

// Cleared by the close button and by Escape; the main loop runs while it holds.
extern bool running;
extern Orv::Context* context;
extern Quarn::Shading::ShaderProgram* program_lines;
extern Quarn::Shading::ShaderProgram* program_points;
extern int window_width;
extern int window_height;
// Azimuth and elevation of the orbiting camera, in degrees.
extern Matrix<float, 2, 1> camera_angles;
// The start view, which Home brings back.
constexpr float camera_start_azimuth = 20.0f;
constexpr float camera_start_elevation = 20.0f;
constexpr float camera_start_distance = 4.0f;
// How far an arrow key, Page Up or Page Down moves the goal per press.
constexpr float goal_key_step = 0.1f;
extern float camera_distance;
// Whether a view narrower than 4 : 3 widens the field of view to keep the
// scene's width (vertical_field_of_view). The page sets it, as phones show it
// upright; a desktop window keeps 45 degrees at any shape.
extern bool keep_width_when_narrow;

// The wheel zooms within these distances from the origin, the point the
// camera looks at: just beyond the near plane (0.1), and short of the far
// plane (100) by the grid's half-diagonal, so the whole grid stays in front
// of it. Unbounded, about a thousand steps in underflow the distance to
// nothing and about eight hundred out overflow it to infinity, and no number
// of steps back restores the view.
constexpr float camera_distance_min = 0.11f;
constexpr float camera_distance_max = 90.0f;

// The GL state the scene is drawn under: a black clear, and point sizes set
// by the shaders. Set on the context the demo starts on, and again when its
// GL comes back empty.
void set_scene_state();

// What the driver allows for the scene's off-screen target: its largest width
// and height (renderbuffer, framebuffer and viewport limits together), and the
// samples a pixel gets.
struct TargetLimits {
    int max_width;
    int max_height;
    int samples;
};

// Read from the current context.
TargetLimits query_target_limits();

// Samples of colour and depth the multisampled target may hold in all: at 4
// bytes each for colour and depth, 512 MiB. It keeps a full-HD window at 32
// samples, or 4096 x 4096 at 4; a larger target costs seconds a frame and
// gigabytes for detail the window cannot show.
constexpr long long target_sample_budget = 1LL << 26;

// The scene target for a window: its size and samples per pixel.
struct TargetChoice {
    Vec2i size;
    int samples;
};

// Where the window's size at the driver's samples exceeds the budget, the
// samples halve first (32, 16, 8, 4, 2, 1), since fewer samples only soften
// edges while a smaller target blurs the whole picture when stretched. Only
// when one sample is still too many, or the window exceeds the driver's
// largest target, does the size shrink, by one factor so that pixels stay
// square; never below 1 x 1.
TargetChoice choose_target(int width, int height, const TargetLimits& limits);
// The demo's window: the grid, the arm and its goal, drawn into a multisampled
// off-screen target and copied to the window; the mouse orbits, zooms and
// drags the goal.
class MyFrame : public Orv::Frame::FrameBase {
public:
    MyFrame();
    ~MyFrame() override;

    void on_frame_resize(const Orv::Input::Events::EventFrameResize& event) override;
    void on_frame_close(const Orv::Input::Events::EventFrameClose& event) override;
    void on_key_down(const Orv::Input::Events::EventKeyDown& event) override;
    void on_event(const Orv::Input::Events::EventBase& event) override;
    void on_context_lost() override;
    void on_context_restored() override;
    void draw() override;

    void rebuild_fbo();
    Vec3f camera_position() const;
    // Copies the finished scene from fbo to the window's back buffer over the
    // current viewport, stretched when the target is smaller than the window.
    void present();

    Quarn::FBO::FBO2D* fbo = nullptr;
    Quarn::Objects::ObjectRaw* grid = nullptr;
    // The controls, drawn over the scene while F1 has them shown; hidden at
    // start, so the first frame is the scene alone.
    HelpOverlay help;
    bool help_shown = false;
    // The solver at work, drawn over the scene while F2 has it shown; hidden
    // at start. Hidden, it reads nothing and draws nothing.
    SolverPanel solver;
    SolverPanelView solver_view;
    bool solver_shown = false;

private:
    // The target, the two programs and the grid, for the window's size.
    void make_gl_objects();
    void release_gl_objects();
    // The marks' sizes for the window's scale and framing now, worked out
    // again only when that scale changes: the code is text, made once.
    const MarkSizes& marks_now();
    // Replaces program_points with one sizing points by that code.
    void build_points_program(const std::string& point_size_code);
    void drag_goal(const Mat4f& projection, const Mat4f& view);
    // Turns the camera by degrees of azimuth and elevation.
    void orbit(float azimuth, float elevation);
    // A wheel step per step: in (positive) brings the camera to 0.9 of its
    // distance, out takes it back, within the distances it may have.
    void zoom(int steps_in);
    // Moves the goal in the camera's frame, within the reach a drag has.
    void step_goal_in_view(float right, float forward, float up);

    // Seconds on the platform's millisecond clock, which wraps in 32 bits.
    double clock_seconds();
    // Shows or hides the solver panel.
    void toggle_solver_panel();

    // The clock's reading at the last call, none before the first.
    bool clock_started = false;
    std::uint32_t clock_ms = 0;
    double clock_total = 0;
    // The point-size code program_points was built with.
    std::string points_code;
    // The scale `marks` were worked out for; none yet.
    float marks_scale = -1.0f;
    MarkSizes marks;
};
