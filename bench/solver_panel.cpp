// What the solver panel (F2) costs a frame while it is shown: its reading of
// the arm (SolverPanel::read) and its drawing over the window
// (SolverPanelView::draw: the picture painted, uploaded and copied), each
// frame ended by glFinish so that the GL's share is counted too. The arm
// chases a goal out of its reach, so that it solves and restarts all along
// and the plot holds a full 5 s of 60 frames a second. Hidden, the panel is
// not called at all: a frame pays nothing for it.
//   solver_panel [FRAMES]
// prints, per scale (100 % and 200 %), the median and 90th percentile of the
// panel's time a frame, and of its reading alone.

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/arm.h"
#include "app/solver_panel.h"
#include "app/solver_panel_view.h"
#include "render/quarn.h"
#include "windowing/context.h"
#include "windowing/frame.h"
#include "windowing/orv.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class BenchFrame : public Orv::Frame::FrameBase {
public:
    BenchFrame()
        : FrameBase(nullptr, Orv::Flags::Style::BORDER | Orv::Flags::Style::TITLE,
                    Orv::Flags::Button::CLOSE) {
        set_title("Solver panel bench");
        set_size(1024, 768);
        set_show_state(Orv::Frame::SHOWN, 0);
    }
};

struct Spread {
    double median;
    double p90;
};

Spread spread(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(std::atoi(argv[1]), 10) : 600;
    Orv::init();
    auto* context = new Orv::Context(4, 0, false);
    Quarn::init();
    auto* frame = new BenchFrame();
    context->set_frame(frame);
    context->set_vsync(false);
    build_arm();
    // 4 from the ball joint at (0, 0.5, 0), which reaches 2.5.
    effector->goal = Vec3f(-4, 0, 0);

    for (const float scale : {1.0f, 2.0f}) {
        SolverPanel panel;
        SolverPanelView view;
        panel.start(arm_counters());
        std::vector<double> whole, reading;
        // Five seconds of frames first, so that the plot is full.
        const int warm = 300;
        for (int i = 0; i < warm + frames; ++i) {
            Orv::poll_events();
            update_arm();
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
            const Clock::time_point start = Clock::now();
            panel.read(*arm, *effector, arm_counters(), i / 60.0);
            const Clock::time_point read = Clock::now();
            view.draw(panel, frame->size.width, frame->size.height, scale);
            glFinish();
            const Clock::time_point end = Clock::now();
            if (i >= warm) {
                whole.push_back(milliseconds(start, end));
                reading.push_back(milliseconds(start, read));
            }
            frame->swap_buffers();
        }
        const Spread w = spread(whole), r = spread(reading);
        std::printf(
            "scale %.0f %%: panel %.3f ms a frame (90th percentile %.3f), of which reading "
            "%.4f ms (%.4f); %zu points on the plot, %d restarts\n",
            scale * 100, w.median, w.p90, r.median, r.p90, panel.history.size(), random_restarts);
        view.release_gl();
    }
    delete frame;
    Quarn::deinit();
    delete context;
    Orv::deinit();
    delete arm;
    return 0;
}
