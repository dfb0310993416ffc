// The least a frame of the demo can cost: the same window, context, target
// size and sample count, but no scene. Each frame clears the multisampled
// target, resolves its colour once, copies the companion to the window, swaps
// and paces to 60 frames a second. With --resolve-depth the resolve takes the
// depth too; with --resolve-twice the copy reads the multisampled target
// instead of the companion, which makes it a second resolve. Escape or the
// close button ends it.

#include <cstdlib>
#include <cstring>

#include <GL/glew.h>

#include "platform/platform.h"
#include "render/fbo/fbo.h"
#include "render/projection.h"
#include "render/quarn.h"
#include "windowing/context.h"
#include "windowing/frame.h"
#include "windowing/frame_pacer.h"
#include "windowing/input/events.h"
#include "windowing/orv.h"

namespace {

bool running = true;
bool resolve_twice = false;
bool resolve_depth = false;

class BareFrame : public Orv::Frame::FrameBase {
public:
    BareFrame()
        : FrameBase(nullptr, Orv::Flags::Style::BORDER | Orv::Flags::Style::TITLE,
                    Orv::Flags::Button::CLOSE) {
        // The demo's target: its size, 32 samples (capped by the driver), colour at 1, depth.
        fbo = new Quarn::FBO::FBO2D(Vec2i(1024, 768), 32);
        fbo->attach_color(8, 1);
        fbo->attach_depth(32);
        Platform::trace_startup("scene target");
        set_title(resolve_twice   ? "Bare pipeline, resolved twice"
                  : resolve_depth ? "Bare pipeline, depth resolved"
                                  : "Bare pipeline");
        set_size(1024, 768);
        // Beside the demo's window at (200, 100), so that input for one never lands on the other.
        set_position(1400, 100);
        set_show_state(Orv::Frame::SHOWN, 0);
        Platform::trace_startup("window shown");
    }
    ~BareFrame() override { delete fbo; }

    void on_frame_close(const Orv::Input::Events::EventFrameClose&) override { running = false; }
    void on_key_down(const Orv::Input::Events::EventKeyDown& event) override {
        if (event.key == 27)
            running = false;
    }

    void draw() override {
        Quarn::Matrices::Projection3D projection(Vec4i(0, 0, size.width, size.height), 45.0f, 0.1f,
                                                 100.0f);
        projection.apply_viewport();
        Quarn::FBO::bind_write(fbo, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Quarn::FBO::bind_write(nullptr);
        fbo->resolve(
            1, resolve_depth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
        Quarn::FBO::bind_read(resolve_twice ? fbo : fbo->resolve_target.get(), 1);
        Quarn::FBO::copy_bound(GL_COLOR_BUFFER_BIT, Quarn::FBO::CopyFilter::nearest);
        Quarn::FBO::bind_read(nullptr);
    }

private:
    Quarn::FBO::FBO2D* fbo = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    resolve_twice = argc > 1 && std::strcmp(argv[1], "--resolve-twice") == 0;
    resolve_depth = argc > 1 && std::strcmp(argv[1], "--resolve-depth") == 0;
    Platform::set_startup_trace(std::getenv("IK_TRACE_STARTUP") != nullptr);
    Platform::trace_startup("main");
    Orv::init();
    auto* context = new Orv::Context(4, 0, false);
    Quarn::init();
    glClearColor(0, 0, 0, 1);
    auto* frame = new BareFrame();
    context->set_frame(frame);
    context->set_vsync(false);
    {
        Orv::FramePacer pacer(10);
        while (running) {
            Orv::poll_events();
            frame->redraw(true);
            pacer.pace(60.0);
        }
    }
    delete frame;
    Quarn::deinit();
    delete context;
    Orv::deinit();
    return 0;
}
