#include <cstdlib>

#include "app/arm.h"
#include "app/demo.h"
#include "app/my_frame.h"
#include "windowing/orv.h"

#ifdef IK_WEB
#include <emscripten.h>

#include "platform/web.h"

namespace {

// The browser must get control back after every frame: the loop body runs
// once per animation frame, and the browser's frame paces it, so the pacer
// only keeps the frame times. Shutdown is the desktop's, once the loop ends.
void run_frame(void* data) {
    Demo& demo = *static_cast<Demo*>(data);
    if (demo.frame == nullptr)
        return;
    if (running) {
        Orv::poll_events();
        update_arm();
        demo.frame->redraw(true);
        demo.pacer->pace(0.0);
    }
    if (!running) {
        Platform::Web::set_unload_hook(nullptr, nullptr);
        stop_demo(demo);
        emscripten_cancel_main_loop();
        // Tells the page, and a test driving it, that the program has ended.
        EM_ASM(Module["ended"] = true;);
    }
}

}  // namespace
#endif

int main(int, char**) {
    Demo demo = start_demo();
    if (demo.frame == nullptr)
        return EXIT_FAILURE;
#ifdef IK_WEB
    // Phones show the page upright: the view keeps the scene's width.
    keep_width_when_narrow = true;
    // main returns to the browser at once; the demo must outlive it.
    static Demo kept;
    kept = std::move(demo);
    Platform::Web::set_unload_hook(&run_frame, &kept);
    emscripten_set_main_loop_arg(&run_frame, &kept, 0, false);
    return 0;
#else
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
