// The real ik-demo program, worked like a user would: through the X server's
// input and judged by what its window shows.

// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "demo_driver.h"
#include "wayland_demo.h"

namespace e2e {
namespace {

// Starts the demo and waits until the arm has reached its start goal.
void start_converged(Desktop& demo, const Camera& camera = Camera()) {
    demo.start();
    Pixel goal = project(camera, 1, 0, 1);
    ASSERT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 10))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
}

void quit_with_escape(Desktop& demo, double seconds = 1.0) {
    demo.tap("Escape");
    ASSERT_TRUE(demo.wait_exit(seconds))
        << "still running " << patience(seconds) << " s after Escape";
    EXPECT_EQ(demo.exit_code, 0);
}

// Moves the pointer in equal steps, so that the program sees a drag.
void glide(Desktop& demo, Pixel from, Pixel to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        demo.move(static_cast<int>(std::lround(from.x + (to.x - from.x) * t)),
                  static_cast<int>(std::lround(from.y + (to.y - from.y) * t)));
        sleep_for(0.02);
    }
}

// Presses the left button at (x, y), expects the tip to follow the goal
// there, and lets go.
void click_goal_to(Desktop& demo, int x, int y, double seconds) {
    demo.move(x, y);
    demo.button(1, true);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, x, y); }, seconds))
        << tip_on_goal(demo.last, x, y).message();
    demo.button(1, false);
}

// Waits until three captures a quarter second apart show the same picture:
// the arm has stopped where its goal is, and not only for a frame the program
// was slow to draw. False after the time is up.
bool wait_still(Desktop& demo, Image* still, double seconds) {
    Image before = demo.capture();
    int same = 0;
    for (double waited = 0; waited < patience(seconds); waited += 0.25) {
        sleep_for(0.25);
        Image now = demo.capture();
        same = now.width > 0 && same_picture(before, now) ? same + 1 : 0;
        if (same == 2) {
            *still = now;
            return true;
        }
        before = now;
    }
    return false;
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Demo, WithoutADisplayItSaysSoOnOneLineAndFails) {
    // NOTE: under Wine the display is the Wine session's, opened once by its
    // desktop process for every program after it; taking it away from one
    // program tells nothing about that program and leaves the session
    // without a display for the tests after it.
    if (runs_another_build())
        GTEST_SKIP() << "the demo runs through IK_DEMO_COMMAND, which owns the display";
    struct Case {
        const char* name;
        std::vector<std::string> unset;
        std::vector<std::string> set;
    };
    const Case cases[] = {
        {"DISPLAY unset", {"DISPLAY"}, {"WAYLAND_DISPLAY=ik-demo-no-compositor"}},
        {"DISPLAY names no server", {}, {"DISPLAY=:4711", "WAYLAND_DISPLAY=ik-demo-no-compositor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, err;
        int code = run_to_exit(c.unset, c.set, 20, &out, &err);
        EXPECT_GT(code, 0) << "exit status (negative: signal or time-out)";
        EXPECT_EQ(out, "");
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(count_of(err, "\n"), 1) << err;
        EXPECT_EQ(err.back(), '\n') << err;
        // Both window systems it could have used.
        EXPECT_NE(err.find("Wayland"), std::string::npos) << err;
        EXPECT_NE(err.find("X server"), std::string::npos) << err;
    }
}

// The demo needs a double-buffered RGBA OpenGL 4.0 core profile. Without it,
// one line on standard error names what is missing, before any GL call.
TEST(Demo, WithoutUsableOpenGLItSaysWhatIsMissingOnOneLineAndFails) {
    XServer without_glx({"-extension", "GLX", "-screen", "0", "1600x1200x24"});
    XServer eight_bit({"-screen", "0", "1024x768x8"});
    ASSERT_FALSE(without_glx.name.empty()) << "Xvfb without GLX did not start";
    ASSERT_FALSE(eight_bit.name.empty()) << "Xvfb with an 8-bit screen did not start";
    struct Case {
        const char* name;
        std::vector<std::string> set;
        std::vector<std::string> words;  // each must be in the line
    };
    const Case cases[] = {
        {"no GLX", {"DISPLAY=" + without_glx.name}, {"no OpenGL pixel formats"}},
        {"8-bit screen", {"DISPLAY=" + eight_bit.name}, {"OpenGL pixel format"}},
        {"GL 3.3", {"MESA_GL_VERSION_OVERRIDE=3.3"}, {"OpenGL 4.0 core profile", "3.3"}},
        {"GL 3.1", {"MESA_GL_VERSION_OVERRIDE=3.1"}, {"OpenGL 4.0 core profile", "3.1"}},
        {"GL 2.1", {"MESA_GL_VERSION_OVERRIDE=2.1"}, {"OpenGL 4.0 core profile", "2.1"}},
        {"softpipe, GLSL 1.30",
         {"GALLIUM_DRIVER=softpipe", "MESA_GLSL_VERSION_OVERRIDE=130"},
         {"OpenGL 4.0 core profile"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, err;
        int code = run_to_exit({}, c.set, 20, &out, &err);
        EXPECT_GT(code, 0) << "exit status (negative: signal or time-out)";
        EXPECT_EQ(out, "");
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(count_of(err, "\n"), 1) << err;
        EXPECT_EQ(err.back(), '\n') << err;
        for (const std::string& word : c.words)
            EXPECT_NE(err.find(word), std::string::npos) << "\"" << word << "\" in " << err;
    }
}

// A screen whose formats lack 8 bits per channel, alpha and stencil still
// runs the demo: the scene draws into a target of its own and only its copy
// goes to the coarser window.
TEST(Demo, OnAScreenWithoutEightBitChannelsItStillDrawsTheScene) {
    if (runs_another_build())
        GTEST_SKIP() << "the demo runs through IK_DEMO_COMMAND, which owns the display";
    if (std::getenv("IK_EXPECT_WINDOW_MANAGER") != nullptr)
        GTEST_SKIP() << "the test's own 16-bit server runs no window manager";
    // Without Composite's 32-bit visual, every format has 5 or 6 bits a channel.
    XServer sixteen_bit({"-extension", "Composite", "-screen", "0", "1600x1200x16"});
    ASSERT_FALSE(sixteen_bit.name.empty()) << "Xvfb with a 16-bit screen did not start";
    const char* was = std::getenv("DISPLAY");
    const std::string previous = was != nullptr ? was : "";
    setenv("DISPLAY", sixteen_bit.name.c_str(), 1);
    {
        Demo demo;
        demo.start();
        Camera camera;
        Pixel goal = project(camera, 1, 0, 1);
        EXPECT_TRUE(demo.wait_for(
            [&](const Image& i) {
                return count_hue(i, Hue::grey) > 2000 && count_hue(i, Hue::cyan) > 300 &&
                       tip_on_goal(i, goal.x, goal.y);
            },
            10))
            << count_hue(demo.last, Hue::grey) << " grid and " << count_hue(demo.last, Hue::cyan)
            << " bone pixels; " << tip_on_goal(demo.last, goal.x, goal.y).message();
        quit_with_escape(demo);
        EXPECT_EQ(demo.read_stderr(), "");
    }
    setenv("DISPLAY", previous.c_str(), 1);
}

// Started as Explorer starts it, with a console window of its own that
// closes as it exits, a failing start-up also waits in a box titled as the
// window until the user closes it; started from a shell's console, only the
// line on standard error, and no box.
TEST(Demo, OnWindowsAStartUpFailureWaitsInABoxOnlyWhenTheConsoleIsItsOwn) {
    const std::vector<std::string> command = demo_command();
    if (command.size() != 2 || command[0] != "wine")
        GTEST_SKIP() << "a Windows build started through Wine";
    const std::string& exe = command[1];
    const std::vector<std::string> gl_3_3 = {"MESA_GL_VERSION_OVERRIDE=3.3"};
    Demo demo;  // for its display and keyboard only
    const Window root = DefaultRootWindow(demo.display);

    {
        SCOPED_TRACE("a console of its own: wine start /wait /unix");
        Process run({"wine", "start", "/wait", "/unix", exe}, {}, gl_3_3);
        Window box = 0;
        for (int i = 0; i < 3000 && box == 0 && run.running(); ++i) {
            sleep_for(0.01);
            box = find_titled_window(demo.display, root, 3);
        }
        ASSERT_NE(box, 0u) << "no box; the program " << (run.running() ? "runs" : "ended")
                           << "; stderr: " << run.read_stderr();
        sleep_for(0.5);
        EXPECT_TRUE(run.running()) << "the box does not wait for the user";
        XSetInputFocus(demo.display, box, RevertToParent, CurrentTime);
        XSync(demo.display, False);
        sleep_for(0.2);
        demo.tap("Return");
        const int code = run.wait(30);
        EXPECT_GT(code, 0) << "exit status (negative: signal or time-out)";
        EXPECT_EQ(find_titled_window(demo.display, root, 3), 0u) << "the box is still there";
    }
    {
        SCOPED_TRACE("a shell's console: wine cmd /c");
        Process run({"wine", "cmd", "/c", exe}, {}, gl_3_3);
        bool boxed = false;
        while (run.running() && !boxed) {
            sleep_for(0.05);
            boxed = find_titled_window(demo.display, root, 3) != 0;
        }
        EXPECT_FALSE(boxed) << "a box, though the line is readable in the shell";
        EXPECT_GT(run.wait(30), 0) << "exit status (negative: signal or time-out)";
        const std::string err = run.read_stderr();
        EXPECT_EQ(count_of(err, "\n"), 1) << err;
        EXPECT_NE(err.find("OpenGL 4.0 core profile"), std::string::npos) << err;
    }
}

TEST(Demo, WindowHasItsTitleSizeAndPlace) {
    Demo demo;
    demo.start();
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(demo.display, demo.window, &name));
    EXPECT_STREQ(name, "Inverse Kinematics - Tovald - 2014");
    XFree(name);
    // Docks match the window to the desktop entry by its class; Wine names
    // its windows itself.
    if (!runs_under_wine()) {
        XClassHint hint{};
        ASSERT_TRUE(XGetClassHint(demo.display, demo.window, &hint));
        EXPECT_STREQ(hint.res_name, "ik-demo");
        EXPECT_STREQ(hint.res_class, "ik-demo");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }

    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(
        XGetGeometry(demo.display, demo.client, &root, &x, &y, &width, &height, &border, &depth));
    Window child = 0;
    XTranslateCoordinates(demo.display, demo.client, root, 0, 0, &x, &y, &child);
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
    // The first frame compiles the driver's shaders; the quit is timed from
    // a running loop.
    ASSERT_TRUE(demo.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
    quit_with_escape(demo);
}

// With the start-up trace on, each phase up to the first frame is one line
// on standard error, once and in order, on a clock that does not go back;
// bench/first_frame reads nothing else.
TEST(Demo, StartUpTraceNamesEachPhaseOnceInOrder) {
    setenv("IK_TRACE_STARTUP", "1", 1);
    Demo demo;
    demo.start();
    unsetenv("IK_TRACE_STARTUP");
    ASSERT_TRUE(demo.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
    quit_with_escape(demo);

    std::istringstream lines(demo.read_stderr());
    std::vector<std::string> phases;
    double before = 0.0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string program, trace, phase;
        double at = -1.0;
        words >> program >> trace >> at;
        std::getline(words >> std::ws, phase);
        ASSERT_EQ(program + " " + trace, "ik-demo: trace") << line;
        EXPECT_GE(at, before) << line;
        before = at;
        phases.push_back(phase);
    }
    const std::vector<std::string> expected = {
        "main",         "bootstrap window",  "pixel format",       "first context",
        "entry points", "requested context", "entry points again", "FreeType",
        "OpenCL",       "scene target",      "programs",           "grid",
        "window shown", "first frame drawn", "first frame"};
    EXPECT_EQ(phases, expected);
}

// On a screen scaled past 100 % (IK_EXPECT_DPI names its DPI; the Linux leg
// runs this at Xft.dpi 192, the Windows leg under Wine at 144) the window
// keeps its size to the eye in the screen's own pixels, the scene fills it,
// the goal follows the cursor, and a right drag turns the camera one degree
// per unscaled pixel.
TEST(Demo, OnAScaledScreenTheWindowKeepsItsSizeToTheEyeAndStaysSharp) {
    const char* expected_dpi = std::getenv("IK_EXPECT_DPI");
    if (expected_dpi == nullptr)
        GTEST_SKIP() << "IK_EXPECT_DPI names the scaled screen's DPI";
    const double scale = std::atof(expected_dpi) / 96.0;
    // A frame of the scaled window in the sanitized build, and the exit, can
    // take a second or more on a busy machine: every wait has time to spare.
    const double bound = 10.0;
    Demo demo;
    Camera camera;
    camera.width = static_cast<int>(std::lround(1024 * scale));
    camera.height = static_cast<int>(std::lround(768 * scale));
    demo.start();
    Pixel goal = project(camera, 1, 0, 1);
    ASSERT_TRUE(
        demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, bound))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    int width = 0, height = 0;
    demo.client_size(&width, &height);
    EXPECT_EQ(width, camera.width);
    EXPECT_EQ(height, camera.height);
    EXPECT_EQ(demo.last.width, camera.width);
    EXPECT_EQ(demo.last.height, camera.height);
    expect_grid_seen_by(demo.last, camera);

    // Picked on the ground under the cursor: the goal lands there.
    const Pixel drop = project(camera, 0.5, 0, 1.2);
    click_goal_to(demo, static_cast<int>(std::lround(drop.x)),
                  static_cast<int>(std::lround(drop.y)), bound);

    // 45 screen pixels at 1.5 are 30 degrees.
    const int dx = static_cast<int>(std::lround(30 * scale));
    demo.move(800, 500);
    demo.settle(0.2);
    demo.button(3, true);
    glide(demo, {800, 500}, {800.0 + dx, 500}, 6);
    demo.button(3, false);
    camera.azimuth += 30;
    goal = project(camera, 0.5, 0, 1.2);
    EXPECT_TRUE(
        demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, bound))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    quit_with_escape(demo, bound);
}

// Windows' own ways through the window menu: minimising to the taskbar and
// restoring keep the scene and its drawing going, and Alt+F4 ends the program
// in order with status 0. IK_WIN32_SYSCOMMAND names the helper that posts the
// menu's commands, as the taskbar does.
TEST(Demo, OnWindowsMinimiseRestoreAndAltF4GoThroughTheWindowMenu) {
    const std::vector<std::string> command = demo_command();
    const char* syscommand = std::getenv("IK_WIN32_SYSCOMMAND");
    if (command.size() != 2 || command[0] != "wine" || syscommand == nullptr)
        GTEST_SKIP() << "a Windows build started through Wine, with IK_WIN32_SYSCOMMAND";
    auto post = [&](const char* what) {
        Process run({"wine", syscommand, what}, {}, {});
        EXPECT_EQ(run.wait(30), 0) << what << ": " << run.read_stderr();
    };
    Demo demo;
    Camera camera;
    start_converged(demo, camera);
    // NOTE: Wine, drawing its own frames, keeps a minimised window as a small
    // title bar whose client area shrinks to 1 x 1.
    auto shown = [&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(demo.display, demo.client, &attributes) &&
               attributes.map_state == IsViewable && attributes.width > 1;
    };
    auto becomes = [&](bool wanted) {
        for (int i = 0; i < 1000 && shown() != wanted; ++i)
            sleep_for(0.01);
        return shown() == wanted;
    };

    post("minimize");
    EXPECT_TRUE(becomes(false)) << "the client area still shows after minimising";
    demo.settle(0.5);
    ASSERT_TRUE(demo.running());
    post("restore");
    ASSERT_TRUE(becomes(true)) << "the client area did not come back";
    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 5.0))
        << "the same scene after restoring: " << tip_on_goal(demo.last, goal.x, goal.y).message();
    // Drawing and input go on: the goal follows a click.
    const Pixel drop = project(camera, 0.5, 0, 1.2);
    click_goal_to(demo, static_cast<int>(std::lround(drop.x)),
                  static_cast<int>(std::lround(drop.y)), 5.0);

    demo.key("Alt_L", true);
    demo.tap("F4");
    demo.key("Alt_L", false);
    ASSERT_TRUE(demo.wait_exit(10.0)) << "still running " << patience(10.0) << " s after Alt+F4";
    EXPECT_EQ(demo.exit_code, 0);
    EXPECT_EQ(demo.read_stderr(), "");
}

// Any program may post any number of the range Windows leaves to
// applications to any window: numbers the demo's libraries use for
// themselves must not stop its drawing or its input.
TEST(Demo, OnWindowsMessagesPostedByAnotherProgramLeaveTheSceneDrawingAndDraggable) {
    const std::vector<std::string> command = demo_command();
    const char* syscommand = std::getenv("IK_WIN32_SYSCOMMAND");
    if (command.size() != 2 || command[0] != "wine" || syscommand == nullptr)
        GTEST_SKIP() << "a Windows build started through Wine, with IK_WIN32_SYSCOMMAND";
    Demo demo;
    Camera camera;
    start_converged(demo, camera);
    for (const char* what : {"app0", "app1", "app0"}) {
        Process run({"wine", syscommand, what}, {}, {});
        EXPECT_EQ(run.wait(30), 0) << what << ": " << run.read_stderr();
    }
    demo.settle(0.5);
    ASSERT_TRUE(demo.running());
    // The goal follows the cursor to two places in turn: frames go on being
    // drawn and the drag reaches the scene.
    for (const Pixel& to : {project(camera, 0.5, 0, 1.2), project(camera, -0.8, 0, 1.4)}) {
        click_goal_to(demo, static_cast<int>(std::lround(to.x)),
                      static_cast<int>(std::lround(to.y)), 5.0);
    }
    quit_with_escape(demo);
    EXPECT_EQ(demo.read_stderr(), "");
}

// A held arrow moves the goal on with the system's key repeat and stops with
// the release; held while the window loses the keyboard, it stops too. Where
// the arm comes to rest tells how many steps the goal took.
TEST(Demo, AHeldArrowKeepsMovingTheGoalUntilReleasedOrTheWindowLosesTheKeyboard) {
    Demo demo;
    Camera camera;
    start_converged(demo, camera);
    // Right and back along the camera's right: the goal stays within the
    // arm's reach for the second or so a key is held here (towards the
    // camera it soon passes the base, which the arm cannot reach down to).
    const double a = camera.azimuth * M_PI / 180.0;
    auto steps_taken = [&](const Image& i) {
        for (int k = -20; k <= 60; ++k) {
            const Pixel p =
                project(camera, 1 + 0.1 * k * std::sin(a), 0, 1 - 0.1 * k * std::cos(a));
            if (tip_on_goal(i, p.x, p.y))
                return k;
        }
        return -100;
    };
    auto hold = [&](const char* keysym, double seconds,
                    const std::function<void()>& before_release) {
        demo.key(keysym, true);
        sleep_for(seconds);
        before_release();
        demo.key(keysym, false);
    };

    hold("Right", 1.2, [] {});
    // Repeats the program has yet to take in may still be on their way.
    demo.settle(0.5);
    Image still;
    ASSERT_TRUE(wait_still(demo, &still, 4.0)) << "the goal kept moving after the release";
    const int held = steps_taken(still);
    EXPECT_GE(held, 5) << "held for 1.2 s; a press and no repeats is one step";
    demo.settle(0.5);
    EXPECT_TRUE(same_picture(still, demo.capture())) << "after the release";

    // Held again, back the other way, until another window takes the
    // keyboard: one of our own beside the demo's, which the window manager
    // leaves alone, so that the focus moves at once. The key is let go of
    // only after the demo has stopped.
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.event_mask = StructureNotifyMask;
    Window other = XCreateWindow(demo.display, DefaultRootWindow(demo.display), 0, 0, 100, 100, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(demo.display, other);
    XEvent mapped;
    do
        XWindowEvent(demo.display, other, StructureNotifyMask, &mapped);
    while (mapped.type != MapNotify);
    hold("Left", 1.2, [&] {
        XSetInputFocus(demo.display, other, RevertToParent, CurrentTime);
        demo.settle(0.5);
        EXPECT_TRUE(wait_still(demo, &still, 4.0)) << "the goal kept moving without the keyboard";
        demo.settle(0.7);
        EXPECT_TRUE(same_picture(still, demo.capture())) << "with the key held in another window";
    });
    const int back = steps_taken(still);
    EXPECT_GT(back, -100) << "the tip is off the line the goal moves on";
    EXPECT_LE(back, held - 3) << "held for 1.2 s, the goal came back " << held - back << " steps";
    XDestroyWindow(demo.display, other);
    XSync(demo.display, False);
    demo.send_close_request();
    EXPECT_TRUE(demo.wait_exit(2.0));
    EXPECT_EQ(demo.exit_code, 0);
}

// A button held while the window is unmapped is released with the unmap, so
// motion after the window comes back does not keep orbiting the camera.
TEST(Demo, ButtonHeldWhileTheWindowIsUnmappedIsLetGo) {
    // NOTE: Wine keeps the state of its windows itself; an unmap from outside
    // does not reach the program.
    if (runs_another_build())
        GTEST_SKIP()
            << "the demo runs through IK_DEMO_COMMAND, whose windows ignore outside unmaps";
    Demo demo;
    Camera camera;
    start_converged(demo, camera);

    demo.move(700, 400);
    demo.button(3, true);
    demo.settle(0.1);
    demo.iconify();
    demo.settle(0.2);
    demo.button(3, false);
    demo.restore();
    demo.settle(0.2);
    glide(demo, {700, 400}, {760, 430}, 6);
    demo.settle(0.2);

    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 1.5))
        << "the camera moved: " << tip_on_goal(demo.last, goal.x, goal.y).message();
    quit_with_escape(demo);
}

void wheel(Demo& demo, int button, int steps) {
    for (int i = 0; i < steps; ++i) {
        demo.button(button, true);
        demo.button(button, false);
    }
}

// A thousand steps either way leave a picture, and from the far end a few
// steps in bring the scene back where the camera's distance puts it.
TEST(Demo, EndlessZoomKeepsTheSceneOnScreen) {
    Demo demo;
    start_converged(demo);

    wheel(demo, 4, 1000);
    demo.settle(0.3);
    auto lit = [](const Image& image) {
        int count = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x)
                count += classify(image.at(x, y)) != Hue::black;
        }
        return count;
    };
    // The arm's base fills much of the window from up close.
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return lit(i) > 10000; }, 1.0))
        << lit(demo.last) << " lit pixels after 1000 steps in";

    wheel(demo, 5, 1000);
    demo.settle(0.3);
    // The zoom's far end, once the last of the steps has been drawn.
    Camera camera;
    camera.distance = 90;
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return bool(grid_seen_by(i, camera)); }, 2.0))
        << count_hue(demo.last, Hue::grey) << " grid pixels after 1000 steps out; "
        << grid_seen_by(demo.last, camera).message();

    // 90 * 0.9^29, back near the start distance of 4.
    const float distance = 4.2391f;
    wheel(demo, 4, 29);
    camera.distance = distance;
    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 1.0))
        << "29 steps in from the far end, at " << distance << ": "
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    quit_with_escape(demo);
}

TEST(Demo, EscapeTheCloseButtonAndSWithEscapeEndTheProgramCleanly) {
    struct Case {
        const char* name;
        void (*quit)(Demo&);
    };
    const Case cases[] = {
        {"Escape", [](Demo& d) { d.tap("Escape"); }},
        // Under a window manager its close button is the way: the manager
        // sends WM_DELETE_WINDOW. Bare Xvfb has none, so the test sends it.
        {"close button",
         [](Demo& d) {
             if (window_manager_running(d.display))
                 d.close_through_window_manager();
             else
                 d.send_close_request();
         }},
        {"S and Escape in one go",
         [](Demo& d) {
             d.key("s", true);
             d.key("s", false);
             d.key("Escape", true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Demo demo;
        demo.start();
        ASSERT_TRUE(demo.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
        c.quit(demo);
        ASSERT_TRUE(demo.wait_exit(1.0)) << "still running after " << patience(1.0) << " s";
        EXPECT_EQ(demo.exit_code, 0);
        EXPECT_EQ(demo.read_stdout(), "");
        EXPECT_EQ(demo.read_stderr(), "");
    }
}

// S while the tip is on its goal changes nothing; S while it is off runs
// solver updates inside the event pump, which must not stall the program for
// good. (That S adds exactly one update is checked in-process, in
// my_frame_test.cpp: from outside a solver update cannot be told from a frame's.)
TEST(Demo, SKeysLeaveAConvergedArmAloneAndKeepTheProgramResponsive) {
    Demo demo;
    start_converged(demo);
    auto burst = [&](const char* key, int presses) {
        for (int i = 0; i < presses; ++i) {
            demo.key(key, true);
            demo.key(key, false);
        }
    };
    demo.settle(0.2);
    Image before = demo.capture();
    burst("s", 50);
    demo.settle(0.5);
    Image after = demo.capture();
    int changed = 0;
    for (std::size_t i = 0; i < before.pixels.size() && i < after.pixels.size(); ++i)
        changed += before.pixels[i] != after.pixels[i] ? 1 : 0;
    EXPECT_EQ(changed, 0) << "pixels changed by S on a converged arm";

    // A click on the sky puts the goal on the far side of the view, clamped
    // to 10 in each coordinate: out of reach, so the arm never converges.
    // The button is held until a frame has picked under it: a press and a
    // release that reach the program between two frames move nothing.
    demo.move(512, 2);
    demo.button(1, true);
    Pixel start_goal = project(Camera(), 1, 0, 1);
    EXPECT_TRUE(demo.wait_for(
        [&](const Image& i) {
            return solid_blob(i, Hue::orange).count == 0 &&
                   !tip_on_goal(i, start_goal.x, start_goal.y);
        },
        1.0))
        << "the goal left the view";
    demo.button(1, false);
    burst("s", 100);
    demo.settle(0.5);
    ASSERT_TRUE(demo.running());
    EXPECT_GT(count_hue(demo.capture(), Hue::cyan), 0) << "still drawing the arm";
    quit_with_escape(demo);
}

TEST(Demo, SurvivesResizeAndIconifyAndDrawsAtTheNewSize) {
    // NOTE: Wine keeps the geometry and state of its windows itself: a resize
    // or an iconic state set on their X windows from outside does not reach
    // the program (with or without Wine managing the windows). The Windows
    // build's resize and minimise run through the real calls in the
    // in-process window tests instead.
    if (runs_another_build())
        GTEST_SKIP()
            << "the demo runs through IK_DEMO_COMMAND, whose windows ignore outside resizes";
    Demo demo;
    start_converged(demo);
    // A window manager may hold the window to the screen or to a minimum size;
    // the picture must follow the size the window got.
    auto tip_for_size = [&](int width, int height, const char* step) {
        SCOPED_TRACE(step);
        demo.client_size(&width, &height);
        Camera camera;
        camera.width = width;
        camera.height = height;
        Pixel goal = project(camera, 1, 0, 1);
        // A multisampled frame of three megapixels takes the sanitized build
        // around a second, the new target's set-up included; a loaded machine
        // has been seen to take three.
        EXPECT_TRUE(
            demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 5.0))
            << width << "x" << height << ": " << tip_on_goal(demo.last, goal.x, goal.y).message();
    };

    demo.resize(1, 1);
    demo.settle(0.3);
    ASSERT_TRUE(demo.running());
    demo.resize(800, 600);
    demo.settle(0.2);
    tip_for_size(800, 600, "after 1 x 1");
    EXPECT_EQ(demo.last.width, 800);
    EXPECT_EQ(demo.last.height, 600);

    // Larger than the 1600 x 1200 screen; only the visible part is checked.
    demo.resize(2000, 1500);
    demo.settle(0.3);
    ASSERT_TRUE(demo.running());
    tip_for_size(2000, 1500, "larger than the screen");

    demo.iconify();
    demo.settle(0.5);
    ASSERT_TRUE(demo.running());
    demo.restore();
    demo.settle(0.3);
    tip_for_size(2000, 1500, "restored");

    demo.resize(1024, 768);
    demo.settle(0.2);
    tip_for_size(1024, 768, "back to the start size");
    quit_with_escape(demo);
}

// The window manager's maximise fills the screen's work area; its restore
// brings back the size from before. Both reach the demo only as the
// manager's state and configure notifications.
TEST(Demo, MaximiseAndRestoreThroughTheWindowManager) {
    Demo demo;
    start_converged(demo);
    if (!window_manager_running(demo.display))
        GTEST_SKIP() << "maximising is the window manager's work; bare Xvfb has none";
    auto size_becomes = [&](const std::function<bool(int, int)>& wanted) {
        for (int i = 0; i < 300; ++i) {
            int width = 0, height = 0;
            demo.client_size(&width, &height);
            if (wanted(width, height))
                return true;
            sleep_for(0.01);
        }
        return false;
    };
    auto tip_at_current_size = [&](const char* step) {
        SCOPED_TRACE(step);
        Camera camera;
        demo.client_size(&camera.width, &camera.height);
        Pixel goal = project(camera, 1, 0, 1);
        EXPECT_TRUE(
            demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 5.0))
            << camera.width << "x" << camera.height << ": "
            << tip_on_goal(demo.last, goal.x, goal.y).message();
        EXPECT_EQ(demo.last.width, camera.width);
    };

    demo.maximize(true);
    ASSERT_TRUE(size_becomes([](int w, int h) { return w > 1024 && h > 768; }))
        << "the window manager did not maximise the window";
    demo.settle(0.2);
    ASSERT_TRUE(demo.running());
    tip_at_current_size("maximised");

    demo.maximize(false);
    ASSERT_TRUE(size_becomes([](int w, int h) { return w == 1024 && h == 768; }))
        << "the window manager did not restore the window";
    demo.settle(0.2);
    tip_at_current_size("restored");
    quit_with_escape(demo);
    EXPECT_EQ(demo.read_stderr(), "");
}

// Another program may destroy the window (a session manager, a buggy tool,
// xdotool). The demo then ends as if closed, in order and with success: the
// user lost nothing the program could have kept.
TEST(Demo, WindowDestroyedByAnotherProgramEndsTheProgramInOrder) {
    // NOTE: Wine's X windows are its own drawing surfaces; one destroyed from
    // outside is not a Windows window destroyed, and on Windows no other
    // program can destroy the demo's window.
    if (runs_another_build())
        GTEST_SKIP()
            << "the demo runs through IK_DEMO_COMMAND, whose X windows are not its windows";
    Demo demo;
    start_converged(demo);
    XDestroyWindow(demo.display, demo.window);
    XSync(demo.display, False);
    ASSERT_TRUE(demo.wait_exit(2.0))
        << "still running " << patience(2.0)
        << " s after its window went; stderr: " << demo.read_stderr().substr(0, 400);
    EXPECT_EQ(demo.exit_code, 0);
    EXPECT_EQ(demo.read_stderr(), "");
    EXPECT_EQ(demo.read_stdout(), "");
}

// Any client may send ConfigureNotify events. A window manager sends them
// with a position after it moves the frame; none of them may set the size
// the demo draws at.
TEST(Demo, SyntheticConfigureNotificationsDoNotSetTheSize) {
    Demo demo;
    Camera camera;
    start_converged(demo, camera);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> extent(1, 65535), place(-32768, 32767);
    for (int i = 0; i < 500; ++i) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = demo.window;
        event.xconfigure.window = demo.window;
        event.xconfigure.x = place(random);
        event.xconfigure.y = place(random);
        event.xconfigure.width = extent(random);
        event.xconfigure.height = extent(random);
        XSendEvent(demo.display, demo.window, False, StructureNotifyMask, &event);
    }
    demo.settle(0.5);
    ASSERT_TRUE(demo.running());
    // The window kept its size, so the start goal stays where the 1024 x 768
    // camera puts it; a wrong size would move or stretch it.
    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 1.0))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    // And a real resize is still followed; Wine ignores resizes from outside
    // (see SurvivesResizeAndIconifyAndDrawsAtTheNewSize).
    if (runs_another_build()) {
        quit_with_escape(demo);
        return;
    }
    demo.resize(800, 600);
    camera.width = 800;
    camera.height = 600;
    goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 5.0))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    quit_with_escape(demo);
}

// Standard output is a file here, which the C library buffers fully: the
// logs must reach it while the program runs, not at exit.
TEST(Demo, BuiltinProgramLogsReachAFileAtOnce) {
    Demo demo;
    start_converged(demo);
    demo.move(300, 600);
    demo.button(1, true);
    const std::string link = "Builtin shader link:\n";
    bool seen = false;
    for (int i = 0; i < 300 && !seen; ++i) {
        seen = demo.read_stdout().find(link) != std::string::npos;
        if (!seen)
            sleep_for(0.01);
    }
    demo.button(1, false);
    EXPECT_TRUE(seen) << "standard output while running: \"" << demo.read_stdout() << "\"";
    EXPECT_TRUE(demo.running());
    quit_with_escape(demo);
}

// Windows beyond the driver's render-target limit (16384 wide on llvmpipe) or
// the memory budget still show the scene, stretched from a smaller target,
// and the start size is back with the next frame. The window is moved so that
// the goal lies on the screen, and judged there.
TEST(Demo, HugeWindowsShowTheSceneAndShrinkingBackRecoversAtOnce) {
    if (runs_another_build())
        GTEST_SKIP()
            << "the demo runs through IK_DEMO_COMMAND, whose windows ignore outside resizes";
    Demo demo;
    start_converged(demo);
    if (window_manager_running(demo.display))
        GTEST_SKIP() << "a window manager keeps windows within the screen; this needs bare Xvfb";
    struct Case {
        int width;
        int height;
    };
    for (const Case& c : {Case{17000, 600}, Case{8000, 8000}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Camera camera;
        camera.width = c.width;
        camera.height = c.height;
        Pixel goal = project(camera, 1, 0, 1);
        const int left = 700 - static_cast<int>(goal.x), top = 500 - static_cast<int>(goal.y);
        demo.resize(c.width, c.height);
        demo.move_window(left, top);
        // Tens of megapixels of multisampled drawing take the sanitized build
        // seconds a frame.
        // Stretched about twice, the tip's disc reaches past the usual reach;
        // where it is centred is what counts.
        const double x = goal.x + left, y = goal.y + top;
        auto tip_there = [&](const Image& i) {
            Blob tip = solid_blob(i, Hue::yellow, x, y, 3 * kDiscReach);
            Blob all = solid_blob(i, Hue::yellow);
            return tip.count >= kMinDiscPixels && tip.count == all.count &&
                   std::hypot(tip.x - x, tip.y - y) <= kPixelTolerance;
        };
        EXPECT_TRUE(demo.wait_for(tip_there, 30.0, true))
            << "expected the tip at (" << x << ", " << y << "); yellow "
            << where(solid_blob(demo.last, Hue::yellow));
        ASSERT_TRUE(demo.running());

        demo.resize(1024, 768);
        demo.move_window(200, 100);
        Pixel start = project(Camera(), 1, 0, 1);
        // The frame under way at the huge size finishes first.
        EXPECT_TRUE(
            demo.wait_for([&](const Image& i) { return tip_on_goal(i, start.x, start.y); }, 5.0))
            << "back at 1024 x 768: " << tip_on_goal(demo.last, start.x, start.y).message();
    }
    quit_with_escape(demo);
}

TEST(Demo, SurvivesABurstOfRandomInput) {
    Demo demo;
    start_converged(demo);
    std::mt19937 random(20141);
    const char* keys[] = {"s", "a", "Shift_L", "Control_L", "space", "Left", "1", "F1"};
    // Bare Xvfb: the pointer also strays outside the window, so presses and
    // releases happen there too. Under a window manager the outside is the
    // manager's frame and desktop, whose buttons and menus would iconify or
    // close the window, so the burst stays inside the client area.
    const int margin = window_manager_running(demo.display) ? 0 : 60;
    std::uniform_int_distribution<int> kind(0, 9), x(-margin, 1023 + margin),
        y(-margin, 767 + margin), button(1, 5), key(0, 7), press(0, 1);
    for (int i = 0; i < 1000; ++i) {
        int k = kind(random);
        if (k < 5) {
            demo.move(x(random), y(random));
        } else if (k < 7) {
            int b = button(random);
            // A wheel step is a press and a release; other buttons stay as left.
            demo.button(b, b >= 4 ? true : press(random) == 1);
            if (b >= 4)
                demo.button(b, false);
        } else {
            demo.key(keys[key(random)], press(random) == 1);
        }
    }
    for (int b = 1; b <= 3; ++b)
        demo.button(b, false);
    for (const char* k : keys)
        demo.key(k, false);
    demo.settle(1.0);
    ASSERT_TRUE(demo.running()) << "exit status " << demo.exit_code << "\n" << demo.read_stderr();
    EXPECT_GT(count_hue(demo.capture(), Hue::grey), 0) << "still drawing";
    quit_with_escape(demo);
    EXPECT_EQ(demo.read_stderr(), "");
}

// ---- One table of scenarios, run on every desktop the program runs on ----
//
// Each row below runs against the program on X11 (bare or under a window
// manager; under Wine for a Windows build) and as a native Wayland client of
// headless sway, at 100 % and at 200 %. Positions are in the client area's
// pixels; the camera turns one degree per pixel of the desktop's own size.

// Whether this run is the suite's second, under an X window manager: a
// Wayland case runs a compositor of its own, and runs once, in the first.
bool second_run_under_a_window_manager() {
    return std::getenv("IK_EXPECT_WINDOW_MANAGER") != nullptr;
}

// The start camera for a client area of 1024 x 768 at the desktop's scale.
Camera scaled_camera(const Desktop& desktop) {
    Camera camera;
    camera.width = static_cast<int>(std::lround(1024 * desktop.scale()));
    camera.height = static_cast<int>(std::lround(768 * desktop.scale()));
    return camera;
}

int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

void first_frames_show_the_scene(Desktop& demo) {
    demo.start();
    const Camera camera = scaled_camera(demo);
    const Pixel goal = project(camera, 1, 0, 1);
    // The first frame that shows anything.
    ASSERT_TRUE(demo.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
    const Image first = demo.last;
    EXPECT_EQ(first.width, camera.width);
    EXPECT_EQ(first.height, camera.height);
    EXPECT_GT(count_hue(first, Hue::grey), 2000) << "grid";
    EXPECT_GT(count_hue(first, Hue::cyan), 300) << "bones";
    EXPECT_GT(solid_blob(first, Hue::red).count, 4 * kMinDiscPixels) << "joint points";
    EXPECT_GT(solid_blob(first, Hue::white).count, 4 * kMinDiscPixels) << "node markers";
    EXPECT_GT(solid_blob(first, Hue::yellow).count + solid_blob(first, Hue::orange).count,
              kMinDiscPixels)
        << "tip and goal";
    expect_grid_seen_by(first, camera);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 5.0))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    quit_with_escape(demo, 5.0);
    EXPECT_EQ(demo.read_stdout(), "") << "nothing is printed without a drag";
    EXPECT_EQ(demo.read_stderr(), "");
}

void ground_drag_and_shift_lift(Desktop& demo) {
    const Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    // Ground points within the arm's reach, in front of the camera.
    const Pixel a = project(camera, -1, 0, 1.5);
    const Pixel b = project(camera, 1.2, 0, -0.8);
    const Pixel c = project(camera, 1.5, 0, 0.5);
    const int ax = rounded(a.x), ay = rounded(a.y);

    demo.move(ax, ay);
    demo.button(1, true);
    // The first drag also builds the depth-only picking program.
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return goal_at(i, ax, ay); }, 3.0))
        << goal_at(demo.last, ax, ay).message();
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, ax, ay); }, 2.0))
        << tip_on_goal(demo.last, ax, ay).message();
    // Still held: the goal keeps following the pointer.
    glide(demo, a, b, 10);
    const int bx = rounded(b.x), by = rounded(b.y);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, bx, by); }, 2.0))
        << tip_on_goal(demo.last, bx, by).message();
    demo.button(1, false);

    const int cx = rounded(c.x), cy = rounded(c.y);
    click_goal_to(demo, cx, cy, 2.0);

    // Lift it: Shift, then drag upward from the goal.
    demo.key("Shift_L", true);
    demo.button(1, true);
    const int lift = rounded(200 * demo.scale());
    glide(demo, {double(cx), double(cy)}, {double(cx), double(cy - lift)}, 8);
    demo.settle(0.2);
    demo.button(1, false);
    demo.key("Shift_L", false);

    // Where the cursor's ray meets the upright plane through (1.5, 0, 0.5).
    double eye[3], ray[3];
    camera.ray(cx, cy - lift, eye, ray);
    const double normal[3] = {eye[0], 0, eye[2]};
    const double along = ((1.5 - eye[0]) * normal[0] + (0.5 - eye[2]) * normal[2]) /
                         (ray[0] * normal[0] + ray[2] * normal[2]);
    const double lifted[3] = {eye[0] + ray[0] * along, eye[1] + ray[1] * along,
                              eye[2] + ray[2] * along};
    ASSERT_GT(lifted[1], 0.5) << "the lift puts the goal well above the ground";
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, cx, cy - lift); }, 2.0))
        << tip_on_goal(demo.last, cx, cy - lift).message();
    // The orange guide line drops from the goal to the ground below it.
    const Pixel ground = project(camera, lifted[0], 0, lifted[2]);
    for (double t : {0.35, 0.6, 0.85}) {
        const double x = cx + (ground.x - cx) * t, y = (cy - lift) + (ground.y - (cy - lift)) * t;
        EXPECT_TRUE(orange_line_near(demo.last, x, y, 2))
            << "drop line at " << t << ": " << describe_near(demo.last, x, y, 2);
    }
    quit_with_escape(demo, 5.0);
    // The depth-only program builds on the first drag and reports exactly once.
    const std::string out = demo.read_stdout();
    EXPECT_EQ(out.rfind("Builtin shader compile:\n#### Quarn Compile Log ####\n", 0), 0u) << out;
    EXPECT_EQ(count_of(out, "Builtin shader compile:\n"), 1) << out;
    EXPECT_EQ(count_of(out, "Builtin shader link:\n#### Quarn Link Log ####\n"), 1) << out;
    EXPECT_EQ(count_of(out, "Builtin shader"), 2) << out;
    EXPECT_EQ(demo.read_stderr(), "");
}

void right_drag_orbits_and_the_wheel_zooms(Desktop& demo) {
    Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    const double s = demo.scale();
    // A frame of the window at 200 % in the sanitized build can take most of
    // a second on a busy machine; each wait ends as soon as the picture shows.
    const double bound = 10.0;
    // Motion without a button leaves the camera alone.
    glide(demo, {700 * s, 400 * s}, {760 * s, 430 * s}, 6);
    demo.settle(0.2);
    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(
        demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, bound))
        << tip_on_goal(demo.last, goal.x, goal.y).message();

    // 30 units right and 12 down: one degree per unit of the desktop's size.
    demo.button(3, true);
    glide(demo, {760 * s, 430 * s}, {790 * s, 442 * s}, 6);
    demo.button(3, false);
    camera.azimuth += 30;
    camera.elevation += 12;
    goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(
        demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, bound))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    expect_grid_seen_by(demo.last, camera);

    // One step forward brings the camera to 0.9 of its distance, one back restores it.
    struct Step {
        int button;
        double distance;
    };
    for (const Step& step : {Step{4, 3.6}, Step{5, 4.0}}) {
        SCOPED_TRACE(step.button == 4 ? "wheel forward" : "wheel back");
        demo.button(step.button, true);
        demo.button(step.button, false);
        camera.distance = step.distance;
        goal = project(camera, 1, 0, 1);
        EXPECT_TRUE(
            demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, bound))
            << tip_on_goal(demo.last, goal.x, goal.y).message();
        expect_grid_seen_by(demo.last, camera);
    }
    quit_with_escape(demo, 5.0);
}

// The ways out: each ends the program within 5 s, with status 0 and nothing
// on standard output or error.
void ends_cleanly_after(Desktop& demo, void (*quit)(Desktop&)) {
    demo.start();
    ASSERT_TRUE(demo.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
    quit(demo);
    ASSERT_TRUE(demo.wait_exit(5.0)) << "still running " << patience(5.0) << " s later";
    EXPECT_EQ(demo.exit_code, 0);
    EXPECT_EQ(demo.read_stdout(), "");
    EXPECT_EQ(demo.read_stderr(), "");
}

void escape_ends_it(Desktop& demo) {
    ends_cleanly_after(demo, [](Desktop& d) { d.tap("Escape"); });
}

void a_close_request_ends_it(Desktop& demo) {
    ends_cleanly_after(demo, [](Desktop& d) { d.send_close_request(); });
}

void s_and_escape_in_one_go_end_it(Desktop& demo) {
    ends_cleanly_after(demo, [](Desktop& d) {
        d.key("s", true);
        d.key("s", false);
        d.key("Escape", true);
    });
}

// Shift released while another client has the keyboard never reaches the
// window; losing the keyboard lets go of it, so the next drag moves the goal
// over the ground instead of lifting it.
void keys_held_when_the_keyboard_goes_are_let_go(Desktop& demo) {
    Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    demo.key("Shift_L", true);
    demo.settle(0.2);
    if (!demo.take_keyboard(true)) {
        demo.key("Shift_L", false);
        GTEST_SKIP() << "no other client can take this desktop's keyboard";
    }
    demo.settle(0.3);
    demo.key("Shift_L", false);
    ASSERT_TRUE(demo.take_keyboard(false));
    demo.settle(0.3);

    const Pixel a = project(camera, -1, 0, 1.5);
    const int ax = rounded(a.x), ay = rounded(a.y);
    click_goal_to(demo, ax, ay, 3.0);
    // On the ground the goal stays at (-1, 0, 1.5) for any camera; lifted by
    // a Shift still held it would sit elsewhere on the cursor's ray.
    const int turn = rounded(40 * demo.scale());
    demo.button(3, true);
    glide(demo, {double(ax), double(ay)}, {double(ax + turn), double(ay)}, 8);
    demo.button(3, false);
    camera.azimuth += 40;
    const Pixel seen = project(camera, -1, 0, 1.5);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, seen.x, seen.y); }, 3.0))
        << tip_on_goal(demo.last, seen.x, seen.y).message();
    quit_with_escape(demo, 5.0);
}

// A window off the screen gets no frame callbacks from a compositor; the
// program still takes its events, and a close request ends it.
void a_hidden_window_still_ends_on_a_close_request(Desktop& demo) {
    demo.start();
    ASSERT_TRUE(demo.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
    if (!demo.hide())
        GTEST_SKIP() << "this desktop's windows are not hidden from outside";
    demo.settle(1.0);
    ASSERT_TRUE(demo.running());
    demo.send_close_request();
    ASSERT_TRUE(demo.wait_exit(2.0))
        << "still running " << patience(2.0) << " s after the close request";
    EXPECT_EQ(demo.exit_code, 0);
    EXPECT_EQ(demo.read_stderr(), "");
}

// The device pixels the scene's marks cover in the converged start view,
// each pixel of a blended edge by its share.
struct Marks {
    // The tip's disc, with the goal's under it.
    double tip = 0;
    // The ball joint's disc, at (0, 0.5, 0) in every pose, under its gizmos.
    double joint = 0;
    double bones = 0;
};

std::string describe(const Marks& m) {
    char text[96];
    std::snprintf(text, sizeof text, "tip %.0f px, joint %.0f px, bones %.0f px", m.tip, m.joint,
                  m.bones);
    return text;
}

// Starts the program on the desktop, measures its marks once the arm stands
// still at the start goal, and ends it.
Marks marks_at_start(Desktop& demo) {
    const Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    Marks marks;
    Image still;
    if (testing::Test::HasFatalFailure())
        return marks;
    EXPECT_TRUE(wait_still(demo, &still, 20.0)) << "the arm keeps moving";
    EXPECT_EQ(still.width, camera.width) << "the screen shows only part of the window";
    EXPECT_EQ(still.height, camera.height) << "the screen shows only part of the window";
    const double reach = kDiscReach * demo.scale();
    const Pixel goal = project(camera, 1, 0, 1), ball = project(camera, 0, 0.5, 0);
    marks.tip = red_cover(still, goal.x, goal.y, reach);
    marks.joint = red_cover(still, ball.x, ball.y, reach);
    marks.bones = cyan_cover(still);
    if (testing::Test::HasFailure())
        std::fprintf(stderr, "start view saved to %s\n", save_image(still, "marks").c_str());
    quit_with_escape(demo, 10.0);
    return marks;
}

// The marks are sized in the desktop's own units: at 200 % the tip, a joint
// and the bones cover four times the device pixels they cover at 100 %, as
// the same picture at twice the resolution does. Measured on the row's
// desktop and on one of the same kind at the other scale; discs and lines
// lose or gain a blended edge, so within 15 %.
void marks_grow_with_the_scale(Desktop& demo) {
    const int own = static_cast<int>(std::lround(demo.scale()));
    if (own != 1 && own != 2)
        GTEST_SKIP() << "measured at 100 % against 200 %; this desktop is at " << demo.scale();
    const int other_scale = own == 1 ? 2 : 1;
    const Marks here = marks_at_start(demo);
    if (testing::Test::HasFatalFailure())
        return;
    std::unique_ptr<Desktop> other = demo.at_scale(other_scale);
    if (!other)
        GTEST_SKIP() << "this desktop cannot be had at " << other_scale * 100 << " %";
    const Marks there = marks_at_start(*other);
    if (testing::Test::HasFatalFailure())
        return;
    const Marks& at_100 = own == 1 ? here : there;
    const Marks& at_200 = own == 1 ? there : here;
    ASSERT_GT(at_100.tip, kMinDiscPixels) << describe(at_100);
    ASSERT_GT(at_100.joint, kMinDiscPixels) << describe(at_100);
    ASSERT_GT(at_100.bones, 300) << describe(at_100);
    const struct {
        const char* mark;
        double small, large;
    } cases[] = {
        {"tip", at_100.tip, at_200.tip},
        {"joint", at_100.joint, at_200.joint},
        {"bones", at_100.bones, at_200.bones},
    };
    // The figures the platform notes quote.
    std::printf("device pixels covered at 100 %%: %s; at 200 %%: %s\n", describe(at_100).c_str(),
                describe(at_200).c_str());
    for (const auto& c : cases) {
        const double ratio = c.large / c.small;
        EXPECT_NEAR(ratio, 4.0, 0.6)
            << c.mark << ": at 100 % " << describe(at_100) << "; at 200 % " << describe(at_200);
    }
}

// The solver panel: hidden at start, F2 shows it in the top-right corner,
// clear of the arm, and F2 again gives back the scene pixel for pixel.
void f2_shows_the_solver_panel_and_f2_again_hides_it(Desktop& demo) {
    const Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    Image scene;
    ASSERT_TRUE(wait_still(demo, &scene, 3.0)) << "the arm keeps moving";
    EXPECT_FALSE(solver_plot(scene).found) << "hidden at start: " << describe(solver_plot(scene));

    demo.tap("F2");
    const double area = demo.scale() * demo.scale();
    EXPECT_TRUE(demo.wait_for(
        [&](const Image& i) {
            const SolverPlot p = solver_plot(i);
            return p.found && p.threshold_row >= 0 && p.curve_pixels > 0 &&
                   p.panel_pixels > 30000 * area;
        },
        5.0))
        << describe(solver_plot(demo.last)) << "; saved as " << save_image(demo.last, "solver");
    const SolverPlot shown = solver_plot(demo.last);
    if (shown.found) {
        // 0.001 lies a third of the way up a scale of 1e-5 to 10.
        const double up = double(shown.y1 - 1 - shown.threshold_row) / (shown.y1 - shown.y0 - 1);
        EXPECT_NEAR(up, 1.0 / 3.0, 0.05) << describe(shown);
        EXPECT_TRUE(shown.newest_below_threshold) << "converged: " << describe(shown);
        EXPECT_EQ(shown.curve_above_threshold, 0) << describe(shown);
        EXPECT_EQ(shown.restart_columns, 0) << describe(shown);
        EXPECT_EQ(shown.restart_text, 0) << describe(shown);
    }
    const Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(tip_on_goal(demo.last, goal.x, goal.y)) << "the scene around the panel";

    demo.tap("F2");
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return same_picture(scene, i); }, 3.0))
        << same_picture(scene, demo.last).message();
    quit_with_escape(demo, 5.0);
    EXPECT_EQ(demo.read_stderr(), "");
}

// Presses the left button at the point until the goal shows there, and lets go.
void hold_goal_at(Desktop& demo, Pixel at) {
    const int x = rounded(at.x), y = rounded(at.y);
    demo.move(x, y);
    demo.button(1, true);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return goal_at(i, x, y); }, 5.0))
        << goal_at(demo.last, x, y).message();
    demo.button(1, false);
}

// With the panel shown: a goal far but within reach sends the curve above
// the threshold's line and back below it; one out of reach keeps it above,
// the plot moving on every frame, and each random restart (after 100
// iterations, 10 frames) leaves a mark on the plot and names the state.
void the_solver_panel_plots_a_far_goal_and_marks_a_restart(Desktop& demo) {
    const Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    demo.tap("F2");
    ASSERT_TRUE(demo.wait_for([](const Image& i) { return solver_plot(i).found; }, 5.0))
        << describe(solver_plot(demo.last)) << "; saved as " << save_image(demo.last, "solver");

    // The plot holds 5 s, which a slow build under load may spend in a
    // capture or two: each try moves the goal afresh, in turn to two points
    // within reach but far from each other, and waits for the goal and the
    // plot together.
    const Pixel reachable[] = {project(camera, -1, 0, 1.5), project(camera, 1, 0, 1)};
    bool rose_and_fell = false;
    int rx = 0, ry = 0;
    for (int attempt = 0; attempt < 4 && !rose_and_fell; ++attempt) {
        rx = rounded(reachable[attempt % 2].x);
        ry = rounded(reachable[attempt % 2].y);
        demo.move(rx, ry);
        demo.button(1, true);
        rose_and_fell = demo.wait_for(
            [&](const Image& i) {
                const SolverPlot p = solver_plot(i);
                return goal_at(i, rx, ry) && p.curve_above_threshold > 0 &&
                       p.newest_below_threshold;
            },
            5.0);
        demo.button(1, false);
    }
    EXPECT_TRUE(rose_and_fell) << "rise and fall: " << describe(solver_plot(demo.last)) << "; "
                               << goal_at(demo.last, rx, ry).message() << "; saved as "
                               << save_image(demo.last, "solver_rise");

    // 4.0 from the ball joint at (0, 0.5, 0), which reaches 2.5.
    const Pixel unreachable = project(camera, -4, 0, 0);
    ASSERT_TRUE(demo.last.inside(rounded(unreachable.x), rounded(unreachable.y)));
    hold_goal_at(demo, unreachable);
    EXPECT_TRUE(demo.wait_for(
        [](const Image& i) {
            const SolverPlot p = solver_plot(i);
            return p.restart_columns > 0 && p.restart_text > 0;
        },
        10.0))
        << "a restart: " << describe(solver_plot(demo.last)) << "; saved as "
        << save_image(demo.last, "solver_restart");
    const SolverPlot before = solver_plot(demo.last);
    EXPECT_TRUE(demo.wait_for(
        [&](const Image& i) {
            const SolverPlot p = solver_plot(i);
            return p.found && !p.newest_below_threshold && p.curve_top != before.curve_top;
        },
        3.0))
        << "the plot moves on: " << describe(solver_plot(demo.last));
    quit_with_escape(demo, 5.0);
}

// From the keyboard alone the goal goes where a drag takes it: the arrows step
// it over the ground in the camera's frame (up away from the camera, right to
// its right) and Page Up and Page Down lift and lower it, 0.1 a press. Keys
// the demo has no use for change nothing.
void arrows_and_page_keys_move_the_goal(Desktop& demo) {
    const Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    const double a = camera.azimuth * M_PI / 180.0;
    const double away[3] = {-std::cos(a), 0, -std::sin(a)};
    const double right[3] = {std::sin(a), 0, -std::cos(a)};
    const double up[3] = {0, 1, 0};
    struct Case {
        const char* keysym;
        int presses;
        const double* direction;
        double sign;
    };
    double goal[3] = {1, 0, 1};
    for (const Case& c :
         {Case{"Up", 3, away, 1}, Case{"Right", 3, right, 1}, Case{"Down", 5, away, -1},
          Case{"Left", 4, right, -1}, Case{"Prior", 4, up, 1}, Case{"Next", 2, up, -1}}) {
        SCOPED_TRACE(c.keysym);
        for (int i = 0; i < c.presses; ++i) {
            demo.tap(c.keysym);
            sleep_for(0.03);
        }
        for (int k = 0; k < 3; ++k)
            goal[k] += 0.1 * c.presses * c.sign * c.direction[k];
        const Pixel p = project(camera, goal[0], goal[1], goal[2]);
        EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, p.x, p.y); }, 2.0))
            << tip_on_goal(demo.last, p.x, p.y).message();
    }

    Image before;
    ASSERT_TRUE(wait_still(demo, &before, 3.0));
    for (const char* unused : {"q", "space", "Tab", "End", "F3", "1"})
        demo.tap(unused);
    demo.settle(0.3);
    EXPECT_TRUE(same_picture(before, demo.capture())) << "after keys the demo has no use for";
    quit_with_escape(demo, 5.0);
}

// Ctrl or Shift and an arrow turn the camera as a 5-unit right drag that way
// does, + and - zoom as a wheel step in and out does, from the main keyboard
// and the keypad, and Home brings back the start view pixel for pixel.
void orbit_and_zoom_keys_and_home(Desktop& demo) {
    Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    Image start;
    ASSERT_TRUE(wait_still(demo, &start, 3.0));
    const double s = demo.scale();

    // Turned left by a key, back by a drag of 5 units to the right: the same
    // picture, so the key turned it exactly as far.
    demo.key("Control_L", true);
    demo.tap("Left");
    demo.key("Control_L", false);
    camera.azimuth -= 5;
    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 3.0))
        << tip_on_goal(demo.last, goal.x, goal.y).message();
    demo.move(rounded(700 * s), rounded(400 * s));
    demo.settle(0.1);
    demo.button(3, true);
    glide(demo, {700 * s, 400 * s}, {705 * s, 400 * s}, 5);
    demo.button(3, false);
    camera.azimuth += 5;
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return same_picture(start, i); }, 3.0))
        << same_picture(start, demo.last).message();

    struct Step {
        const char* keysym;
        // Held around the key: Ctrl, Shift, or nothing.
        const char* modifier;
        double azimuth;
        double elevation;
        double distance;
    };
    for (const Step& step :
         {Step{"Right", "Control_L", 5, 0, 0}, Step{"Up", "Control_L", 0, -5, 0},
          Step{"Down", "Control_L", 0, 5, 0}, Step{"Down", "Shift_L", 0, 5, 0},
          Step{"Left", "Shift_L", -5, 0, 0}, Step{"Right", "Shift_L", 5, 0, 0},
          Step{"Up", "Shift_L", 0, -5, 0}, Step{"equal", nullptr, 0, 0, 0.9},
          Step{"KP_Add", nullptr, 0, 0, 0.9}, Step{"minus", nullptr, 0, 0, 1 / 0.9},
          Step{"KP_Subtract", nullptr, 0, 0, 1 / 0.9}, Step{"minus", "Shift_L", 0, 0, 1 / 0.9},
          Step{"equal", "Shift_L", 0, 0, 0.9}}) {
        SCOPED_TRACE(std::string(step.modifier ? step.modifier : "") + " " + step.keysym);
        if (step.modifier)
            demo.key(step.modifier, true);
        demo.tap(step.keysym);
        if (step.modifier)
            demo.key(step.modifier, false);
        camera.azimuth += step.azimuth;
        camera.elevation += step.elevation;
        if (step.distance != 0)
            camera.distance *= step.distance;
        goal = project(camera, 1, 0, 1);
        EXPECT_TRUE(
            demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 3.0))
            << tip_on_goal(demo.last, goal.x, goal.y).message();
        expect_grid_seen_by(demo.last, camera);
    }

    demo.tap("Home");
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return same_picture(start, i); }, 3.0))
        << same_picture(start, demo.last).message();
    quit_with_escape(demo, 5.0);
}

// On a German or Swedish keyboard the keys labelled + and - zoom, where their
// layout puts them (German: where US ] and / are; Swedish: where US - and /
// are), and the keys at the US zoom keys' places (German ß and ´, Swedish ´)
// zoom nothing.
void zoom_keys_on_a_layout(Desktop& demo, const char* layout,
                           const std::vector<const char*>& not_zoom) {
    if (!demo.use_layout(layout))
        GTEST_SKIP() << "this desktop's keyboard layout cannot be changed";
    Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    struct Step {
        const char* keysym;
        const char* modifier;
        double distance;
    };
    for (const Step& step : {Step{"plus", nullptr, 0.9}, Step{"plus", nullptr, 0.9},
                             Step{"minus", nullptr, 1 / 0.9}, Step{"plus", "Shift_L", 0.9},
                             Step{"minus", "Shift_L", 1 / 0.9}, Step{"minus", nullptr, 1 / 0.9}}) {
        SCOPED_TRACE(std::string(layout) + " " + (step.modifier ? step.modifier : "") + " " +
                     step.keysym);
        if (step.modifier)
            demo.key(step.modifier, true);
        demo.tap(step.keysym);
        if (step.modifier)
            demo.key(step.modifier, false);
        camera.distance *= step.distance;
        const Pixel goal = project(camera, 1, 0, 1);
        EXPECT_TRUE(
            demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 3.0))
            << tip_on_goal(demo.last, goal.x, goal.y).message();
    }
    Image before;
    ASSERT_TRUE(wait_still(demo, &before, 3.0));
    for (const char* keysym : not_zoom)
        demo.tap(keysym);
    // A dead key waits for the next; Escape's own press comes after.
    demo.tap("space");
    demo.settle(0.3);
    EXPECT_TRUE(same_picture(before, demo.capture())) << "after keys at the US zoom keys' places";
    quit_with_escape(demo, 5.0);
}

void german_plus_and_minus_keys_zoom(Desktop& demo) {
    zoom_keys_on_a_layout(demo, "de", {"ssharp", "dead_acute"});
}

void swedish_plus_and_minus_keys_zoom(Desktop& demo) {
    zoom_keys_on_a_layout(demo, "se", {"dead_acute"});
}

// A held arrow steps the goal once for the press and once for each repeat the
// window system announces: after its delay, its rate a second. Measured by
// how far the goal went, over a hold of 1.5 s, within 10 % of the repeats
// that the rate and delay make of the time held.
void a_held_arrow_repeats_at_the_announced_rate(Desktop& demo) {
    int delay_ms = 0;
    double rate = 0;
    if (!demo.repeat_timing(&delay_ms, &rate))
        GTEST_SKIP() << "this desktop does not tell its key repeat";
    ASSERT_GT(rate, 0) << "key repeat is off";
    Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    // Two wheel steps back, so that the goal's 2.5 units or so to the
    // camera's right stay in sight.
    for (int i = 0; i < 2; ++i)
        demo.tap("minus");
    camera.distance /= 0.81;
    const double a = camera.azimuth * M_PI / 180.0;
    auto goal_after = [&](int steps) {
        return project(camera, 1 + 0.1 * steps * std::sin(a), 0, 1 - 0.1 * steps * std::cos(a));
    };
    const Pixel zoomed = goal_after(0);
    ASSERT_TRUE(demo.wait_for([&](const Image& i) { return goal_at(i, zoomed.x, zoomed.y); }, 3.0))
        << goal_at(demo.last, zoomed.x, zoomed.y).message();
    const auto pressed = std::chrono::steady_clock::now();
    demo.key("Right", true);
    sleep_for(1.5);
    demo.key("Right", false);
    const double held_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed)
            .count();
    // The steps the goal took: where the goal's disc is (the tip's, where it
    // covers it), nearest the place so many steps put it; the same in two
    // pictures running, once the presses have all been taken in.
    auto steps_seen = [&](const Image& i) {
        const Blob orange = solid_blob(i, Hue::orange), yellow = solid_blob(i, Hue::yellow);
        const int count = orange.count + yellow.count;
        if (count < kMinDiscPixels)
            return -1;
        const double x = (orange.x * orange.count + yellow.x * yellow.count) / count;
        const double y = (orange.y * orange.count + yellow.y * yellow.count) / count;
        int nearest = -1;
        double distance = 2 * kPixelTolerance * demo.scale();
        for (int k = 0; k <= 60; ++k) {
            const Pixel p = goal_after(k);
            if (std::hypot(p.x - x, p.y - y) < distance) {
                distance = std::hypot(p.x - x, p.y - y);
                nearest = k;
            }
        }
        return nearest;
    };
    demo.settle(1.0);
    int steps = -1, before = -2;
    for (double waited = 0; waited < patience(5.0) && (steps < 0 || steps != before);
         waited += 0.25) {
        before = steps;
        sleep_for(0.25);
        steps = steps_seen(demo.capture());
    }
    ASSERT_GE(steps, 1) << "held " << held_ms << " ms at " << rate << " a second after " << delay_ms
                        << " ms: the goal is off the line it moves on; saved as "
                        << save_image(demo.capture(), "held-arrow");
    const double expected = (held_ms - delay_ms) * rate / 1000.0;
    std::printf("held %.0f ms at %.1f/s after %d ms: %d repeats, %.1f expected\n", held_ms, rate,
                delay_ms, steps - 1, expected);
    EXPECT_NEAR(steps - 1, expected, 0.1 * expected)
        << "held " << held_ms << " ms at " << rate << " a second after " << delay_ms << " ms";
    quit_with_escape(demo, 5.0);
}

// F1 shows the controls as text on a panel over the scene, which goes on
// being drawn around it, and F1 again gives the scene back pixel for pixel.
void f1_shows_the_controls_over_the_scene(Desktop& demo) {
    const Camera camera = scaled_camera(demo);
    start_converged(demo, camera);
    Image scene;
    ASSERT_TRUE(wait_still(demo, &scene, 3.0));
    // In the window's top-left quarter, where the panel goes: light pixels
    // (the text, and the scene's white markers) and the panel's dark grey.
    struct Quarter {
        int light = 0;
        int panel = 0;
    };
    auto quarter = [](const Image& i) {
        Quarter q;
        for (int y = 0; y < i.height / 2; ++y) {
            for (int x = 0; x < i.width / 2; ++x) {
                const Rgb c = i.at(x, y);
                q.light += c.r >= 180 && c.g >= 180 && c.b >= 180;
                q.panel += c.r >= 10 && c.r <= 30 && c.g == c.r && c.b == c.r;
            }
        }
        return q;
    };
    const Quarter before = quarter(scene);

    demo.tap("F1");
    EXPECT_TRUE(demo.wait_for(
        [&](const Image& i) {
            const Quarter q = quarter(i);
            return q.light > before.light + 1000 && q.panel > 30000;
        },
        2.0))
        << "light pixels " << quarter(demo.last).light << " (" << before.light
        << " without the help), panel pixels " << quarter(demo.last).panel << "; saved as "
        << save_image(demo.last, "help");
    const Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(tip_on_goal(demo.last, goal.x, goal.y)) << "the scene around the panel";

    demo.tap("F1");
    EXPECT_TRUE(demo.wait_for([&](const Image& i) { return same_picture(scene, i); }, 2.0))
        << same_picture(scene, demo.last).message();
    quit_with_escape(demo, 5.0);
}

struct Scenario {
    const char* name;
    void (*run)(Desktop&);
};

const Scenario scenarios[] = {
    {"first_frames_show_the_scene", first_frames_show_the_scene},
    {"ground_drag_and_shift_lift", ground_drag_and_shift_lift},
    {"right_drag_orbits_and_the_wheel_zooms", right_drag_orbits_and_the_wheel_zooms},
    {"escape_ends_it", escape_ends_it},
    {"a_close_request_ends_it", a_close_request_ends_it},
    {"s_and_escape_in_one_go_end_it", s_and_escape_in_one_go_end_it},
    {"keys_held_when_the_keyboard_goes_are_let_go", keys_held_when_the_keyboard_goes_are_let_go},
    {"a_hidden_window_still_ends_on_a_close_request",
     a_hidden_window_still_ends_on_a_close_request},
    {"marks_grow_with_the_scale", marks_grow_with_the_scale},
    {"f2_shows_the_solver_panel_and_f2_again_hides_it",
     f2_shows_the_solver_panel_and_f2_again_hides_it},
    {"the_solver_panel_plots_a_far_goal_and_marks_a_restart",
     the_solver_panel_plots_a_far_goal_and_marks_a_restart},
    {"arrows_and_page_keys_move_the_goal", arrows_and_page_keys_move_the_goal},
    {"orbit_and_zoom_keys_and_home", orbit_and_zoom_keys_and_home},
    {"german_plus_and_minus_keys_zoom", german_plus_and_minus_keys_zoom},
    {"swedish_plus_and_minus_keys_zoom", swedish_plus_and_minus_keys_zoom},
    {"a_held_arrow_repeats_at_the_announced_rate", a_held_arrow_repeats_at_the_announced_rate},
    {"f1_shows_the_controls_over_the_scene", f1_shows_the_controls_over_the_scene},
};

// A desktop for one row: the X display of the test's environment, or a
// headless sway of the row's own at an integer scale.
struct Row {
    int wayland_scale;  // 0: X11
    Scenario scenario;
};

std::unique_ptr<Desktop> desktop_for(int wayland_scale) {
    if (wayland_scale == 0)
        return std::make_unique<Demo>();
    return std::make_unique<WaylandDemo>(wayland_scale);
}

class Scenarios : public testing::TestWithParam<Row> {};

TEST_P(Scenarios, Run) {
    const Row& row = GetParam();
    if (row.wayland_scale != 0 && second_run_under_a_window_manager())
        GTEST_SKIP() << "a Wayland row runs its own compositor; it runs once, in the bare set";
    std::unique_ptr<Desktop> desktop = desktop_for(row.wayland_scale);
    row.scenario.run(*desktop);
}

std::vector<Row> rows(int wayland_scale) {
    std::vector<Row> all;
    for (const Scenario& scenario : scenarios)
        all.push_back({wayland_scale, scenario});
    return all;
}

std::string row_name(const testing::TestParamInfo<Row>& info) {
    return info.param.scenario.name;
}

INSTANTIATE_TEST_SUITE_P(X11, Scenarios, testing::ValuesIn(rows(0)), row_name);
INSTANTIATE_TEST_SUITE_P(Wayland, Scenarios, testing::ValuesIn(rows(1)), row_name);
INSTANTIATE_TEST_SUITE_P(Wayland200, Scenarios, testing::ValuesIn(rows(2)), row_name);

// ---- What only a Wayland compositor shows of the window ----

// How thick the grid's lines are down a column, typically: the median run of
// grey pixels over columns across the picture. A line one device pixel wide
// gives the same at any scale; a picture drawn small and stretched doubles it.
int typical_grey_run(const Image& image) {
    std::vector<int> runs;
    for (int x = image.width / 8; x < image.width * 7 / 8; x += 4) {
        int run = 0;
        for (int y = 0; y < image.height; ++y) {
            if (classify(image.at(x, y)) == Hue::grey) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
    }
    if (runs.empty())
        return 0;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

TEST(WaylandWindow,
     IsTheDesktopEntrysTitledFloatingWindowWithServerSideDecorationsAndSharpAtEachScale) {
    struct Case {
        int scale;
    };
    int typical_at_100 = 0;
    for (const Case& c : {Case{1}, Case{2}}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        WaylandDemo demo(c.scale);
        demo.start();
        test_support::WindowInfo info;
        ASSERT_TRUE(demo.window(&info));
        EXPECT_EQ(info.title, "Inverse Kinematics - Tovald - 2014");
        EXPECT_EQ(info.shell, "xdg_shell");
        // A floating window that did not ask for server-side decorations has
        // none ("csd"); one that did has the compositor's title bar.
        EXPECT_EQ(info.border, "normal");
        EXPECT_EQ(info.width, 1024);
        EXPECT_EQ(info.height, 768);
        const Camera camera = scaled_camera(demo);
        const Pixel goal = project(camera, 1, 0, 1);
        ASSERT_TRUE(
            demo.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 10))
            << tip_on_goal(demo.last, goal.x, goal.y).message();
        EXPECT_EQ(demo.last.width, 1024 * c.scale);
        EXPECT_EQ(demo.last.height, 768 * c.scale);
        const int typical = typical_grey_run(demo.last);
        EXPECT_GT(typical, 0) << "grid lines";
        if (c.scale == 1)
            typical_at_100 = typical;
        else
            EXPECT_LE(typical, typical_at_100) << "grid lines drawn thicker at 200 %";
        quit_with_escape(demo, 5.0);
        EXPECT_EQ(demo.read_stderr(), "");
    }
}

// A driver without EGL for the compositor (some still lack Wayland EGL; here
// no EGL vendor at all) cannot show the scene on Wayland: with an X server in
// reach the window opens there instead; without one, one line says what each
// lacks.
TEST(WaylandWindow, WhereEglCannotDrawOnTheCompositorItOpensOnX11OrSaysWhatIsMissing) {
    if (runs_another_build() || second_run_under_a_window_manager())
        GTEST_SKIP() << "runs once, in the bare set, with this build's program";
    test_support::SwayServer sway(1280, 960, 1, "");
    ASSERT_TRUE(sway.ready()) << sway.log();
    std::vector<std::string> environment = sway.client_environment();
    environment.push_back("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json");
    {
        SCOPED_TRACE("an X server in reach");
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "the test's own X server";
        Process program(demo_command(), {}, environment);
        Window window = 0;
        for (int i = 0; i < patience(10) * 10 && window == 0 && program.running(); ++i) {
            window = find_titled_window(display, DefaultRootWindow(display), 3);
            if (window == 0)
                sleep_for(0.1);
        }
        EXPECT_NE(window, 0u) << "no window on the X server; stderr: " << program.read_stderr();
        test_support::WindowInfo info;
        EXPECT_FALSE(sway.find_window("ik-demo", &info)) << "a window on the compositor";
        if (window != 0)
            send_close_request(display, window);
        EXPECT_EQ(program.wait(patience(10)), 0) << program.read_stderr();
        EXPECT_EQ(program.read_stderr(), "");
        XCloseDisplay(display);
    }
    {
        SCOPED_TRACE("no X server");
        std::string out, err;
        EXPECT_EQ(run_to_exit({"DISPLAY"}, environment, patience(20), &out, &err), 1) << err;
        EXPECT_EQ(out, "");
        EXPECT_EQ(err,
                  "platform: cannot open a window: no OpenGL 4 through EGL on the Wayland display "
                  "(EGL has no display for it) and no X server (DISPLAY) to connect to\n");
    }
}

// The cursor over the window is the desktop's, at the desktop's size times
// the scale: with XCURSOR_SIZE=48 the theme's 48-pixel arrow at 100 % and its
// 96-pixel one at 200 %, also when the scale changes under the pointer.
TEST(WaylandWindow, TheCursorIsTheDesktopsSizeTimesTheScale) {
    auto pixels_of = [](const Image& i, std::uint32_t colour) {
        int n = 0;
        for (const std::uint32_t p : i.pixels)
            n += (p & 0xFFFFFF) == colour;
        return n;
    };
    // The arrow of that size shows whole, and no other.
    auto shows_arrow = [&](const Image& i, int size) {
        return pixels_of(i, square_cursor_colour(size)) == size * size &&
               pixels_of(i, square_cursor_colour(size == 48 ? 96 : 48)) == 0;
    };
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        WaylandDemo demo(scale);
        demo.use_square_cursor(48);
        demo.start();
        ASSERT_TRUE(demo.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
        // Over the sky, away from the arm, so that the square shows whole.
        demo.move(100 * scale, 100 * scale);
        const int size = 48 * scale;
        EXPECT_TRUE(demo.wait_for([&](const Image& i) { return shows_arrow(i, size); }, 5.0))
            << pixels_of(demo.last, square_cursor_colour(size)) << " pixels of the " << size
            << "-pixel arrow; saved as " << save_image(demo.last, "cursor");
        if (scale == 1) {
            // The output goes to 200 % with the pointer still over the window:
            // the 96-pixel arrow, not the 48-pixel one stretched. The window
            // keeps its place in the layout while the layout shrinks under
            // the pointer, so the arrow may show only in part: as tall as it
            // is, in its own colour.
            ASSERT_TRUE(demo.server.command("output * scale 2"));
            auto tallest_column = [&](const Image& i) {
                int tallest = 0;
                for (int x = 0; x < i.width; ++x) {
                    int run = 0;
                    for (int y = 0; y < i.height; ++y)
                        run += (i.pixels[static_cast<std::size_t>(y) * i.width + x] & 0xFFFFFF) ==
                               square_cursor_colour(96);
                    tallest = std::max(tallest, run);
                }
                return tallest;
            };
            EXPECT_TRUE(demo.wait_for(
                [&](const Image& i) {
                    return tallest_column(i) == 96 && pixels_of(i, square_cursor_colour(48)) == 0;
                },
                5.0))
                << "the 96-pixel arrow " << tallest_column(demo.last) << " pixels tall, "
                << pixels_of(demo.last, square_cursor_colour(48))
                << " pixels of the 48-pixel one, after the scale went to 200 %; saved as "
                << save_image(demo.last, "cursor-rescaled");
        }
        quit_with_escape(demo, 5.0);
    }
}

// Where the compositor draws no decorations (weston here, GNOME for users),
// the window draws its own title bar above the scene: a band as wide as the
// client area, of one fill with lighter glyphs on it (the title and the
// buttons), where the desktop's patterned background would show otherwise.
TEST(WaylandWindow, WithoutTheCompositorsDecorationsItDrawsItsOwnTitleBar) {
    if (second_run_under_a_window_manager())
        GTEST_SKIP() << "runs once, in the bare set";
    WestonDemo weston;
    ASSERT_TRUE(weston.ready()) << weston.log();
    weston.start();
    // The scene's black: its bounding box is the client area.
    int left = 0, top = 0, right = -1, bottom = -1;
    Image shot;
    for (int attempt = 0; attempt < 60 && weston.running(); ++attempt) {
        shot = weston.screenshot();
        left = shot.width;
        top = shot.height;
        right = bottom = -1;
        int black = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                if (shot.pixels[static_cast<std::size_t>(y) * shot.width + x] != 0)
                    continue;
                ++black;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (black > 300000 && count_hue(shot, Hue::cyan) > 300)
            break;
        right = -1;
        sleep_for(0.25);
    }
    ASSERT_GE(right, 0) << "no scene on weston; stderr: " << weston.read_stderr() << "\n"
                        << "last: " << save_image(shot, "weston");
    EXPECT_EQ(right - left + 1, 1024);
    EXPECT_EQ(bottom - top + 1, 768);
    ASSERT_GE(top, 24) << "no room for a title bar above the scene";

    // The band of 20 rows just above the scene.
    std::map<std::uint32_t, int> colours;
    int pixels = 0;
    for (int y = top - 22; y < top - 2; ++y) {
        for (int x = left; x <= right; ++x) {
            ++colours[shot.pixels[static_cast<std::size_t>(y) * shot.width + x]];
            ++pixels;
        }
    }
    const auto fill =
        std::max_element(colours.begin(), colours.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GT(fill->second, pixels * 6 / 10)
        << "the band above the scene is not one fill; last: " << save_image(shot, "weston");
    const auto level = [](std::uint32_t p) {
        return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    };
    int glyphs = 0;
    for (const auto& entry : colours) {
        if (level(entry.first) > level(fill->first) + 40)
            glyphs += entry.second;
    }
    EXPECT_GT(glyphs, 100) << "no title or buttons on the band; last: "
                           << save_image(shot, "weston");
    EXPECT_EQ(weston.read_stderr(), "");
}

}  // namespace
}  // namespace e2e
