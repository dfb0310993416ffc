#include "app/demo.h"

#include <GL/glew.h>

#include <string>

#include "app/arm.h"
#include "app/my_frame.h"
#include "platform/platform.h"
#include "render/quarn.h"
#include "windowing/context.h"
#include "windowing/orv.h"

Demo start_demo() {
    Platform::trace_startup("main");
    build_arm();
    Orv::init();
    // A display that makes only OpenGL ES contexts (the browser's WebGL 2) is
    // taken at ES 3.0.
    context = new Orv::Context(4, 0, 3, 0, false);
    if (!context->failure.empty()) {
        // Nothing of GL may run on a context that is not there.
        Platform::report_failure(window_title, ("ik-demo: " + context->failure).c_str());
        Demo none;
        stop_demo(none);
        return none;
    }
    Quarn::init();
    set_scene_state();

    Demo demo;
    demo.frame = new MyFrame();
    context->set_frame(demo.frame);
    context->set_vsync(false);
    demo.pacer = std::make_unique<Orv::FramePacer>(10);
    return demo;
}

void stop_demo(Demo& demo) {
    // A start that failed at the context has neither a window nor Quarn.
    if (demo.frame != nullptr) {
        delete demo.frame;
        demo.frame = nullptr;
        Quarn::deinit();
    }
    delete context;
    context = nullptr;
    // The pacer outlives the context: it is the last thing of the loop to go.
    demo.pacer.reset();
    Orv::deinit();
    delete arm;
    arm = nullptr;
    effector = nullptr;
}
