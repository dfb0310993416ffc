#pragma once

#include "math/matrix.h"
#include "render/fbo/fbo.h"
#include "render/shading/program.h"
#include "windowing/context.h"
#include "windowing/frame.h"

namespace Quarn::Objects {
class ObjectRaw;
}

// Cleared by the close button and by Escape; the main loop runs while it holds.
extern bool running;
extern Orv::Context* context;
extern Quarn::Shading::ShaderProgram* program_lines;
extern Quarn::Shading::ShaderProgram* program_points;
extern int window_width;
extern int window_height;
// Azimuth and elevation of the orbiting camera, in degrees.
extern Matrix<float, 2, 1> camera_angles;
extern float camera_distance;

// The wheel zooms within these distances from the origin. Closer, the scene
// would sink behind the near plane (0.1) and the distance would underflow to
// nothing; farther, the 10 x 10 grid shrinks to a few pixels and the distance
// would overflow to infinity. Either way no number of steps back would restore
// the view.
constexpr float camera_distance_min = 0.2f;
constexpr float camera_distance_max = 30.0f;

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
// samples, or 4096 x 4096 at 4, at full size; a larger window costs seconds a
// frame and gigabytes for detail it cannot show better than a stretched copy.
constexpr long long target_sample_budget = 1LL << 26;

// The target's size for a window: the window's own size where the limits and
// the budget allow it, otherwise scaled down by one factor so that pixels
// stay square; never below 1 x 1.
Vec2i target_size(int width, int height, const TargetLimits& limits);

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
    void draw() override;

    void rebuild_fbo();
    Vec3f camera_position() const;
    // Copies the finished scene from fbo to the window's back buffer over the
    // current viewport, stretched when the target is smaller than the window.
    void present();

    Quarn::FBO::FBO2D* fbo = nullptr;
    Quarn::Objects::ObjectRaw* grid = nullptr;

private:
    void drag_goal(const Mat4f& projection, const Mat4f& view);
};
