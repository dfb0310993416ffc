#include <cstdlib>

#include "app/arm.h"
#include "app/demo.h"
#include "app/my_frame.h"
#include "app/trace_switch.h"
#include "windowing/orv.h"

#ifdef IK_WEB
#include <emscripten.h>

#include <exception>
#include <string>

#include "platform/platform.h"
#include "platform/web/page.h"

namespace {

// Runs a step of the program; an exception out of it is told in one line, on
// the console and on the page, and the loop stops where it is: the program's
// state may be half changed, so nothing of it runs again.
template <typename Step>
bool reporting_exceptions(Step&& step) {
    std::string what;
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an exception of an unknown type";
    }
    Platform::Web::set_unload_hook(nullptr, nullptr);
    emscripten_cancel_main_loop();
    Platform::report_failure(window_title, ("ik-demo: stopped by " + what).c_str());
    return false;
}

// The browser must get control back after every frame: the loop body runs
// once per animation frame, and the browser's frame paces it, so the pacer
// only keeps the frame times. Shutdown is the desktop's, once the loop ends.
void run_frame(void* data) {
    Demo& demo = *static_cast<Demo*>(data);
    if (demo.frame == nullptr)
        return;
    if (running && !reporting_exceptions([&demo] {
            Orv::poll_events();
            update_arm();
            demo.frame->redraw(true);
            demo.pacer->pace(0.0);
        })) {
        demo.frame = nullptr;
        return;
    }
    if (!running) {
        Platform::Web::set_unload_hook(nullptr, nullptr);
        stop_demo(demo);
        emscripten_cancel_main_loop();
        // Tells the page, and a test driving it, that the program has ended;
        // the page tells the user.
        EM_ASM({
            Module["ended"] = true;
            if (Module["onEnded"])
                Module["onEnded"]();
        });
    }
}

}  // namespace
#endif

int main(int, char**) {
    follow_trace_switch();
#ifdef IK_WEB
    // Phones show the page upright: the view keeps the scene's width.
    keep_width_when_narrow = true;
    // main returns to the browser at once; the demo must outlive it.
    static Demo kept;
    if (!reporting_exceptions([] { kept = start_demo(); }) || kept.frame == nullptr)
        return EXIT_FAILURE;
    Platform::Web::set_unload_hook(&run_frame, &kept);
    emscripten_set_main_loop_arg(&run_frame, &kept, 0, false);
    return 0;
#else
    Demo demo = start_demo();
    if (demo.frame == nullptr)
        return EXIT_FAILURE;
    while (running) {
        Orv::poll_events();
        update_arm();
        demo.frame->redraw(true);
        demo.pacer->pace(60.0);
    }
    stop_demo(demo);
    return 0;
#endif
}
