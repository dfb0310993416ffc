// The web build of ik-demo in headless Chromium, worked like a user would:
// through the browser's DevTools protocol (web_driver.mjs), and judged by
// screenshots of the page as the X11 suite judges the desktop window.
//
// IK_WEB_BUILD names the folder with index.html, ik-demo.js and ik-demo.wasm,
// or the http:// address of a server that serves them.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "scene.h"

#ifndef IK_WEB_DRIVER
#error "IK_WEB_DRIVER must name web_driver.mjs"
#endif

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The page of one test, with its own browser and server.
class WebPage {
public:
    WebPage() {
        const char* build = std::getenv("IK_WEB_BUILD");
        if (build == nullptr || build[0] == '\0')
            throw std::runtime_error(
                "IK_WEB_BUILD must name the web build's app folder or its address");
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            throw std::runtime_error("no pipes for the driver");
        pid_ = fork();
        if (pid_ == 0) {
            // The driver and its browser go with a test that dies.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            execlp("node", "node", "--experimental-websocket", IK_WEB_DRIVER, build,
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
        answer("");
        shot_path_ = "/tmp/ik-web-e2e-" + std::to_string(getpid()) + ".ppm";
    }

    ~WebPage() {
        if (in_ != nullptr) {
            std::fputs("quit\n", in_);
            std::fclose(in_);
        }
        if (out_ != nullptr)
            std::fclose(out_);
        if (pid_ > 0) {
            for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                sleep_for(0.1);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(shot_path_.c_str());
    }

    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Sends one command and returns what follows "ok".
    std::string command(const std::string& line) { return answer(line); }

    void open() { command("open"); }
    void move(int x, int y) {
        x_ = x;
        y_ = y;
        command("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void button(const char* name, bool press) {
        command(std::string(press ? "down " : "up ") + name + " " + std::to_string(x_) + " " +
                std::to_string(y_));
    }
    void key(const char* code, bool press) {
        command(std::string(press ? "keydown " : "keyup ") + code);
    }
    void wheel(int delta_y) {
        command("wheel " + std::to_string(delta_y) + " " + std::to_string(x_) + " " +
                std::to_string(y_));
    }
    std::string eval(const std::string& expression) { return command("eval " + expression); }
    // The page's size in CSS pixels and the device pixels per CSS pixel.
    void viewport(int width, int height, double ratio) {
        command("viewport " + std::to_string(width) + " " + std::to_string(height) + " " +
                std::to_string(ratio));
    }
    // Everything the page wrote to its console since the last call, as JSON.
    std::string logs() { return command("logs"); }

    Image capture() {
        command("shot " + shot_path_);
        return read_ppm(shot_path_);
    }

    bool wait_for(const std::function<bool(const Image&)>& predicate, double seconds) {
        Clock::time_point begin = Clock::now();
        do {
            last = capture();
            if (predicate(last))
                return true;
        } while (seconds_since(begin) < seconds);
        return false;
    }

    // Lets the page run a while, then returns.
    void settle(double seconds) { sleep_for(seconds); }

    Image last;

private:
    std::string answer(const std::string& line) {
        if (!line.empty()) {
            std::fputs((line + "\n").c_str(), in_);
            std::fflush(in_);
        }
        std::string reply;
        for (int c = std::fgetc(out_); c != EOF && c != '\n'; c = std::fgetc(out_))
            reply += static_cast<char>(c);
        if (reply.rfind("ok", 0) != 0)
            throw std::runtime_error("driver: " + (line.empty() ? "start" : line) + ": " +
                                     (reply.empty() ? "no answer" : reply));
        return reply.size() > 3 ? reply.substr(3) : "";
    }

    static Image read_ppm(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int max = 0;
        Image image;
        in >> magic >> image.width >> image.height >> max;
        in.get();
        if (magic != "P6" || max != 255 || image.width <= 0 || image.height <= 0)
            throw std::runtime_error("unreadable screenshot " + path);
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        for (std::uint32_t& p : image.pixels) {
            unsigned char rgb[3] = {0, 0, 0};
            in.read(reinterpret_cast<char*>(rgb), 3);
            p = (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
        }
        return image;
    }

    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    int x_ = 0;
    int y_ = 0;
    std::string shot_path_;
};

int rounded(double v) {
    return static_cast<int>(std::lround(v));
}

// Opens the page and waits until the arm has reached its start goal.
void open_converged(WebPage& page, const Camera& camera = Camera()) {
    page.open();
    Pixel goal = project(camera, 1, 0, 1);
    ASSERT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 15))
        << tip_on_goal(page.last, goal.x, goal.y).message();
}

// Moves the pointer in equal steps, so that the program sees a drag.
void glide(WebPage& page, Pixel from, Pixel to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        page.move(rounded(from.x + (to.x - from.x) * t), rounded(from.y + (to.y - from.y) * t));
        sleep_for(0.02);
    }
}

TEST(WebDemo, PageHasItsTitleAndTheFirstFramesShowTheSceneWithTheTipOnTheStartGoal) {
    WebPage page;
    page.open();
    EXPECT_EQ(page.eval("document.title"), "\"Inverse Kinematics - Tovald - 2014\"");
    // The canvas fills the 1024 x 768 page at one device pixel per CSS pixel.
    EXPECT_EQ(page.eval("[Module.canvas.width, Module.canvas.height]"), "[1024,768]");
    ASSERT_TRUE(page.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
    const Image& first = page.last;
    EXPECT_GT(count_hue(first, Hue::grey), 1000) << "grid";
    // 3 pixels wide as on the desktop, though WebGL draws lines 1 pixel wide.
    EXPECT_GT(count_hue(first, Hue::cyan), 300) << "bones";
    EXPECT_GT(solid_blob(first, Hue::red).count, 4 * kMinDiscPixels) << "joint points";
    EXPECT_GT(solid_blob(first, Hue::white).count, 4 * kMinDiscPixels) << "node markers";
    EXPECT_GT(solid_blob(first, Hue::yellow).count + solid_blob(first, Hue::orange).count,
              kMinDiscPixels)
        << "tip and goal";
    Pixel goal = project(Camera(), 1, 0, 1);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 5))
        << tip_on_goal(page.last, goal.x, goal.y).message();
    expect_grid_seen_by(page.last, Camera());
    // Grid lines that pass behind the camera show their part in front of it.
    for (const Pixel at : {project(Camera(), 1.2, 0, 0), project(Camera(), 1.5, 0, -1),
                           project(Camera(), -3.5, 0, 1)}) {
        EXPECT_TRUE(hue_near(page.last, Hue::grey, at.x, at.y, 2))
            << describe_near(page.last, at.x, at.y, 2);
    }
    EXPECT_EQ(page.logs(), "[]") << "nothing is printed, no GL error is raised";
}

// The goal under the cursor on the ground plane y = 0, or with Shift on the
// upright plane through the goal that faces the camera: found in closed form
// here, where the desktop reads the depth back.
TEST(WebDemo, LeftDragMovesTheGoalAndShiftDragLiftsIt) {
    WebPage page;
    Camera camera;
    open_converged(page, camera);

    Pixel a = project(camera, -1, 0, 1.5);
    Pixel b = project(camera, 1.2, 0, -0.8);
    Pixel c = project(camera, 1.5, 0, 0.5);
    int ax = rounded(a.x), ay = rounded(a.y);
    page.move(ax, ay);
    page.button("left", true);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return goal_at(i, ax, ay); }, 2.0))
        << goal_at(page.last, ax, ay).message();
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, ax, ay); }, 2.0))
        << tip_on_goal(page.last, ax, ay).message();

    // Still held: the goal keeps following the pointer.
    glide(page, a, b, 10);
    int bx = rounded(b.x), by = rounded(b.y);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, bx, by); }, 2.0))
        << tip_on_goal(page.last, bx, by).message();
    page.button("left", false);

    int cx = rounded(c.x), cy = rounded(c.y);
    page.move(cx, cy);
    page.button("left", true);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, cx, cy); }, 2.0))
        << tip_on_goal(page.last, cx, cy).message();
    page.button("left", false);

    // Lift it: Shift, then drag upward from the goal.
    page.key("ShiftLeft", true);
    page.button("left", true);
    const int lift = 200;
    glide(page, {double(cx), double(cy)}, {double(cx), double(cy - lift)}, 8);
    page.settle(0.3);
    page.button("left", false);
    page.key("ShiftLeft", false);

    // Where the cursor's ray meets the upright plane through (1.5, 0, 0.5).
    double eye[3], ray[3];
    camera.ray(cx, cy - lift, eye, ray);
    double normal[3] = {eye[0], 0, eye[2]};
    double along = ((1.5 - eye[0]) * normal[0] + (0.5 - eye[2]) * normal[2]) /
                   (ray[0] * normal[0] + ray[2] * normal[2]);
    double lifted[3] = {eye[0] + ray[0] * along, eye[1] + ray[1] * along, eye[2] + ray[2] * along};
    ASSERT_GT(lifted[1], 0.5) << "the lift puts the goal well above the ground";
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, cx, cy - lift); }, 2.0))
        << tip_on_goal(page.last, cx, cy - lift).message();
    Pixel ground = project(camera, lifted[0], 0, lifted[2]);
    for (double t : {0.35, 0.6, 0.85}) {
        double x = cx + (ground.x - cx) * t, y = (cy - lift) + (ground.y - (cy - lift)) * t;
        EXPECT_TRUE(orange_line_near(page.last, x, y, 2))
            << "drop line at " << t << ": " << describe_near(page.last, x, y, 2);
    }
    // Picking needs no program of its own here, so nothing is built or printed.
    EXPECT_EQ(page.logs(), "[]");
}

TEST(WebDemo, RightDragOrbitsAndTheWheelZooms) {
    WebPage page;
    Camera camera;
    open_converged(page, camera);

    // Motion without a button leaves the camera alone.
    glide(page, {700, 400}, {760, 430}, 6);
    page.settle(0.2);
    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 1.0))
        << tip_on_goal(page.last, goal.x, goal.y).message();

    // 30 pixels right and 12 down: one degree per pixel.
    page.button("right", true);
    glide(page, {760, 430}, {790, 442}, 6);
    page.button("right", false);
    camera.azimuth += 30;
    camera.elevation += 12;
    goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 2.0))
        << tip_on_goal(page.last, goal.x, goal.y).message();
    expect_grid_seen_by(page.last, camera);

    // One notch forward brings the camera to 0.9 of its distance, one back
    // restores it, whatever the browser's size of a notch.
    struct Step {
        int delta_y;
        double distance;
    };
    for (const Step& step : {Step{-100, 3.6}, Step{100, 4.0}}) {
        SCOPED_TRACE(step.delta_y < 0 ? "wheel forward" : "wheel back");
        page.wheel(step.delta_y);
        camera.distance = step.distance;
        goal = project(camera, 1, 0, 1);
        EXPECT_TRUE(
            page.wait_for([&](const Image& i) { return tip_on_goal(i, goal.x, goal.y); }, 2.0))
            << tip_on_goal(page.last, goal.x, goal.y).message();
        expect_grid_seen_by(page.last, camera);
    }
}

// The canvas follows the page: its drawing buffer is the CSS size times the
// device pixel ratio, the scene is drawn for that size, and the mouse is
// mapped from CSS pixels to the drawing buffer's.
TEST(WebDemo, ResizesAndPixelRatiosReachTheSceneAndTheMouse) {
    WebPage page;
    open_converged(page);
    const struct {
        int width, height;
        double ratio;
    } cases[] = {{800, 600, 1.0}, {640, 400, 2.0}, {1024, 768, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.ratio));
        page.viewport(c.width, c.height, c.ratio);
        Camera camera;
        camera.width = static_cast<int>(c.width * c.ratio);
        camera.height = static_cast<int>(c.height * c.ratio);
        page.settle(0.3);
        EXPECT_EQ(page.eval("[Module.canvas.width, Module.canvas.height]"),
                  "[" + std::to_string(camera.width) + "," + std::to_string(camera.height) + "]");
        // The goal goes back to (1, 0, 1) at each size, dragged there in CSS pixels.
        Pixel goal = project(camera, 1, 0, 1);
        Pixel aside = project(camera, -1, 0, 1.5);
        for (Pixel to : {aside, goal}) {
            page.move(rounded(to.x / c.ratio), rounded(to.y / c.ratio));
            page.button("left", true);
            EXPECT_TRUE(
                page.wait_for([&](const Image& i) { return tip_on_goal(i, to.x, to.y); }, 4.0))
                << tip_on_goal(page.last, to.x, to.y).message();
            page.button("left", false);
        }
    }
}

// Shift released while the page had lost the focus (the release went to
// another window) is let go of with the focus: a plain drag afterwards keeps
// the goal on the ground, as an orbit of the camera shows.
TEST(WebDemo, KeysHeldWhenThePageLosesTheFocusAreLetGo) {
    WebPage page;
    Camera camera;
    open_converged(page, camera);

    page.key("ShiftLeft", true);
    page.settle(0.1);
    page.eval("window.dispatchEvent(new FocusEvent('blur'))");
    page.settle(0.1);
    page.eval("window.dispatchEvent(new FocusEvent('focus'))");

    Pixel a = project(camera, -1, 0, 1.5);
    int ax = rounded(a.x), ay = rounded(a.y);
    page.move(ax, ay);
    page.button("left", true);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, ax, ay); }, 2.0))
        << tip_on_goal(page.last, ax, ay).message();
    page.button("left", false);
    // The driver's own record of the key; the page let go of it already.
    page.key("ShiftLeft", false);

    // On the ground the goal stays at (-1, 0, 1.5) for any camera; lifted by
    // a Shift still held it would sit elsewhere on the cursor's ray.
    page.button("right", true);
    glide(page, {double(ax), double(ay)}, {double(ax + 40), double(ay)}, 8);
    page.button("right", false);
    camera.azimuth += 40;
    Pixel seen = project(camera, -1, 0, 1.5);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return tip_on_goal(i, seen.x, seen.y); }, 2.0))
        << tip_on_goal(page.last, seen.x, seen.y).message();
}

// S on a converged arm changes nothing.
TEST(WebDemo, SLeavesAConvergedArmAlone) {
    WebPage page;
    open_converged(page);
    page.settle(0.3);
    Image before = page.capture();
    for (int i = 0; i < 20; ++i) {
        page.key("KeyS", true);
        page.key("KeyS", false);
    }
    page.settle(0.5);
    Image after = page.capture();
    int changed = 0;
    for (std::size_t i = 0; i < before.pixels.size() && i < after.pixels.size(); ++i)
        changed += before.pixels[i] != after.pixels[i] ? 1 : 0;
    EXPECT_EQ(changed, 0) << "pixels changed by S on a converged arm";
    EXPECT_EQ(page.eval("Module.ended === true"), "false");
}

// Escape, and closing the page, end the program: the loop stops and the
// desktop's shutdown runs, after which the page is told.
// ?trace in the address turns the start-up trace on, on the console: the
// phases from main to the first frame, in order.
TEST(WebDemo, TraceInTheAddressWritesTheStartUpPhases) {
    WebPage page;
    page.command("open ?trace");
    ASSERT_TRUE(page.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
    const std::string logs = page.logs();
    const std::size_t main_at = logs.find("ik-demo: trace ");
    ASSERT_NE(main_at, std::string::npos) << logs;
    EXPECT_EQ(logs.compare(logs.find(' ', main_at + 15), 6, " main\""), 0) << logs;
    const std::size_t context_at = logs.find(" requested context\"");
    const std::size_t first_at = logs.find(" first frame\"");
    EXPECT_LT(main_at, context_at) << logs;
    EXPECT_NE(context_at, std::string::npos) << logs;
    EXPECT_LT(context_at, first_at) << logs;
    EXPECT_NE(first_at, std::string::npos) << logs;
}

TEST(WebDemo, EscapeAndClosingThePageEndTheProgramInOrder) {
    struct Case {
        const char* name;
        void (*quit)(WebPage&);
    };
    const Case cases[] = {
        {"Escape",
         [](WebPage& p) {
             p.key("Escape", true);
             p.key("Escape", false);
         }},
        // What the browser sends as the tab closes or navigates away.
        {"page closed",
         [](WebPage& p) { p.eval("window.dispatchEvent(new Event('beforeunload'))"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebPage page;
        page.open();
        ASSERT_TRUE(page.wait_for([](const Image& i) { return count_hue(i, Hue::grey) > 0; }, 10));
        EXPECT_EQ(page.eval("Module.ended === true"), "false");
        c.quit(page);
        Clock::time_point begin = Clock::now();
        std::string ended;
        while ((ended = page.eval("Module.ended === true")) != "true" && seconds_since(begin) < 2)
            sleep_for(0.05);
        EXPECT_EQ(ended, "true") << "still running 2 s after the request";
        EXPECT_EQ(page.eval("Browser.mainLoop.func === null"), "true") << "the loop is cancelled";
        const std::string logs = page.logs();
        EXPECT_EQ(logs, "[]") << "nothing printed, no error";
    }
}

}  // namespace
}  // namespace e2e
