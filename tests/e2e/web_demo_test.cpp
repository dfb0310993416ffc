// The web build of ik-demo in a browser, worked like a user would through
// web_driver.mjs, and judged by screenshots of the page as the X11 suite
// judges the desktop window. The same cases run in each engine the driver
// knows: headless Chromium (the DevTools protocol), Firefox (WebDriver BiDi)
// and WebKitGTK's MiniBrowser (WebDriver); a case that needs what an engine's
// driver cannot do is skipped there with the reason the driver gives.
//
// IK_WEB_BUILD names the folder with index.html, ik-demo.js and ik-demo.wasm,
// or the http:// address of a server that serves them. IK_WEB_ENGINE names
// the engine: chromium (the default), firefox or webkit; Firefox and WebKitGTK
// need an X display (DISPLAY) for WebGL.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// The processes of a process group that still run; zombies, which only wait
// to be reaped, do not count.
int running_in_group(pid_t group) {
    int running = 0;
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return -1;
    while (const dirent* entry = readdir(processes)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid pgrp ...", where the name may hold anything.
        const std::size_t name_end = line.rfind(')');
        if (name_end == std::string::npos)
            continue;
        std::istringstream fields(line.substr(name_end + 1));
        char state = 0;
        long parent = 0, group_of = 0;
        if (fields >> state >> parent >> group_of && group_of == group && state != 'Z')
            ++running;
    }
    closedir(processes);
    return running;
}

// The engine the suite runs in: IK_WEB_ENGINE's, Chromium by default.
std::string engine_name() {
    const char* engine = std::getenv("IK_WEB_ENGINE");
    return engine != nullptr && engine[0] != '\0' ? engine : "chromium";
}

// The program web_driver.mjs starts for the engine in IK_WEB_ENGINE.
std::string engine_program() {
    const std::string name = engine_name();
    return name == "firefox" ? "firefox" : name == "webkit" ? "WebKitWebDriver" : "chromium";
}

// A finger on the page: its id and canvas point in CSS pixels.
struct Finger {
    int id;
    double x;
    double y;
};

// The page of one test, with its own browser and server.
class WebPage {
public:
    // `browser` names the command that starts the browser, or null for the
    // engine's own (engine_program); `engine` another engine than the suite's.
    explicit WebPage(const char* browser = nullptr, const char* engine = nullptr) {
        const char* build = std::getenv("IK_WEB_BUILD");
        if (build == nullptr || build[0] == '\0')
            throw std::runtime_error(
                "IK_WEB_BUILD must name the web build's app folder or its address");
        // A driver that is gone makes writes fail, not the test.
        signal(SIGPIPE, SIG_IGN);
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            throw std::runtime_error("no pipes for the driver");
        pid_ = fork();
        if (pid_ == 0) {
            // The driver and its browser go with a test that dies.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (engine != nullptr)
                setenv("IK_WEB_ENGINE", engine, 1);
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            execlp("node", "node", "--experimental-websocket", IK_WEB_DRIVER, build, browser,
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
        answer("");
        browser_ = static_cast<pid_t>(std::stol(command("browser")));
        shot_path_ = "/tmp/ik-web-e2e-" + std::to_string(getpid()) + ".ppm";
    }

    ~WebPage() {
        end(Ending::quit);
        if (out_ != nullptr)
            std::fclose(out_);
        // Should the driver have left its browser, the next test still gets
        // the machine to itself.
        if (browser_ > 0 && running_in_group(browser_) > 0)
            kill(-browser_, SIGKILL);
        std::remove(shot_path_.c_str());
    }

    enum class Ending { quit, end_of_input, terminated };

    // Ends the driver the given way and waits for it to exit (killing it
    // after 10 s).
    void end(Ending how) {
        if (pid_ <= 0)
            return;
        if (how == Ending::terminated)
            kill(pid_, SIGTERM);
        if (in_ != nullptr) {
            if (how == Ending::quit)
                std::fputs("quit\n", in_);
            std::fclose(in_);
            in_ = nullptr;
        }
        bool reaped = false;
        for (int i = 0; i < 100 && !(reaped = waitpid(pid_, nullptr, WNOHANG) == pid_); ++i)
            sleep_for(0.1);
        if (!reaped) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    // The process group the driver's browser runs in.
    pid_t browser() const { return browser_; }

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
    // A key by its KeyboardEvent.code; `value`, its KeyboardEvent.key where
    // the layout is not the US one; `repeat`, a keydown the browser repeats
    // while the key is held.
    void key(const char* code, bool press, const char* value = nullptr, bool repeat = false) {
        command(std::string(press ? "keydown " : "keyup ") + code +
                (value != nullptr ? std::string(" ") + value : "") + (repeat ? " repeat" : ""));
    }
    // Pressed and released, with the modifiers given held around it.
    void tap(const char* code, const std::vector<const char*>& held = {},
             const char* value = nullptr) {
        for (const char* modifier : held)
            key(modifier, true);
        key(code, true, value);
        key(code, false, value);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            key(*it, false);
    }
    void wheel(int delta_y) {
        command("wheel " + std::to_string(delta_y) + " " + std::to_string(x_) + " " +
                std::to_string(y_));
    }
    std::string eval(const std::string& expression) { return command("eval " + expression); }
    // The page's size in CSS pixels and the device pixels per CSS pixel; a
    // mobile page is a phone's, with touch input.
    void viewport(int width, int height, double ratio, bool mobile = false) {
        command("viewport " + std::to_string(width) + " " + std::to_string(height) + " " +
                std::to_string(ratio) + (mobile ? " mobile" : ""));
    }
    // A touch event ("start", "move", "end", "cancel") with the fingers then
    // down; a finger left out of a start or a move is lifted.
    void touch(const char* type, const std::vector<Finger>& fingers = {}) {
        std::string line = std::string("touch ") + type;
        for (const Finger& f : fingers) {
            line += " " + std::to_string(f.id) + " " + std::to_string(std::lround(f.x)) + " " +
                    std::to_string(std::lround(f.y));
        }
        command(line);
    }
    // Everything the page wrote to its console since the last call, as JSON.
    std::string logs() { return command("logs"); }
    // Why the engine's driver cannot do `feature` ("touch", "pixel-ratio",
    // "coarse-pointer", "touch-cancel", "layout-keys", "key-repeat", "ax"),
    // or nothing.
    std::string lacks(const std::string& feature) { return command("lacks " + feature); }

    Image capture() {
        command("shot " + shot_path_);
        return read_ppm(shot_path_);
    }

    bool wait_for(const std::function<bool(const Image&)>& predicate, double seconds) {
        Clock::time_point begin = Clock::now();
        const double bound = patience(seconds);
        for (;;) {
            last = capture();
            if (predicate(last))
                return true;
            if (seconds_since(begin) >= bound)
                return false;
            // Each look has the browser encode a screenshot: time the page
            // being watched needs more.
            sleep_for(0.1);
        }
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
    pid_t browser_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    int x_ = 0;
    int y_ = 0;
    std::string shot_path_;
};

// Skips the test where the engine's driver lacks `feature`, with its reason.
#define SKIP_WHERE_LACKING(page, feature)                            \
    if (const std::string why = (page).lacks(feature); !why.empty()) \
    GTEST_SKIP() << why

// The cases of a test that the engine cannot run, each left out with the
// driver's reason: the test ends as skipped, naming them, once the others ran.
class LeftOut {
public:
    // Whether the case is left out for the lack of `feature`.
    bool lacks(WebPage& page, const std::string& feature, const std::string& name) {
        const std::string why = page.lacks(feature);
        if (!why.empty())
            cases_ += (cases_.empty() ? "" : "; ") + name + " left out: " + why;
        return !why.empty();
    }
    const std::string& cases() const { return cases_; }

private:
    std::string cases_;
};

int rounded(double v) {
    return static_cast<int>(std::lround(v));
}

// Waits up to `seconds` for the tip on the goal at `at`, and says what was
// seen instead when it does not come.
::testing::AssertionResult tip_reaches(WebPage& page, Pixel at, double seconds = 2.0) {
    if (page.wait_for([&](const Image& i) { return tip_on_goal(i, at.x, at.y); }, seconds))
        return ::testing::AssertionSuccess();
    return tip_on_goal(page.last, at.x, at.y);
}

// Opens the page and waits until the arm has reached its start goal.
void open_converged(WebPage& page, const Camera& camera = Camera()) {
    page.open();
    Pixel goal = project(camera, 1, 0, 1);
    ASSERT_TRUE(tip_reaches(page, goal, 15));
}

// Moves the pointer in equal steps, so that the program sees a drag.
void glide(WebPage& page, Pixel from, Pixel to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        page.move(rounded(from.x + (to.x - from.x) * t), rounded(from.y + (to.y - from.y) * t));
        sleep_for(0.02);
    }
}

// Moves the fingers in equal steps from `from` to `to` (the same fingers, in
// the same order).
void touch_glide(WebPage& page, const std::vector<Finger>& from, const std::vector<Finger>& to,
                 int steps) {
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        std::vector<Finger> now;
        for (std::size_t k = 0; k < from.size() && k < to.size(); ++k) {
            now.push_back({from[k].id, from[k].x + (to[k].x - from[k].x) * t,
                           from[k].y + (to[k].y - from[k].y) * t});
        }
        page.touch("move", now);
        sleep_for(0.02);
    }
}

// The goal, lifted from its ground point (gx, 0, gz) along the upright plane
// through it that faces the camera to where the ray through `to` meets that
// plane: the tip on it there, and its drop line to the ground.
void expect_lifted(WebPage& page, const Camera& camera, double gx, double gz, Pixel to) {
    double eye[3], ray[3];
    camera.ray(to.x, to.y, eye, ray);
    double normal[3] = {eye[0], 0, eye[2]};
    double along = ((gx - eye[0]) * normal[0] + (gz - eye[2]) * normal[2]) /
                   (ray[0] * normal[0] + ray[2] * normal[2]);
    double lifted[3] = {eye[0] + ray[0] * along, eye[1] + ray[1] * along, eye[2] + ray[2] * along};
    ASSERT_GT(lifted[1], 0.5) << "the lift puts the goal well above the ground";
    EXPECT_TRUE(tip_reaches(page, to));
    Pixel ground = project(camera, lifted[0], 0, lifted[2]);
    for (double t : {0.35, 0.6, 0.85}) {
        double x = to.x + (ground.x - to.x) * t, y = to.y + (ground.y - to.y) * t;
        EXPECT_TRUE(orange_line_near(page.last, x, y, 2))
            << "drop line at " << t << ": " << describe_near(page.last, x, y, 2);
    }
}

// Waits up to `seconds` for the page to show `expected` to the pixel (each
// channel within `levels` of 255).
::testing::AssertionResult shows(WebPage& page, const Image& expected, double seconds = 3.0,
                                 int levels = 0) {
    if (page.wait_for([&](const Image& i) { return same_picture(i, expected, levels); }, seconds))
        return ::testing::AssertionSuccess();
    return same_picture(page.last, expected, levels);
}

constexpr double kDegree = 3.14159265358979323846 / 180;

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
    EXPECT_TRUE(tip_reaches(page, goal, 5));
    expect_grid_seen_by(page.last, Camera());
    // Grid lines that pass behind the camera show their part in front of it.
    for (const Pixel at : {project(Camera(), 1.2, 0, 0), project(Camera(), 1.5, 0, -1),
                           project(Camera(), -3.5, 0, 1)}) {
        EXPECT_TRUE(hue_near(page.last, Hue::grey, at.x, at.y, 2))
            << describe_near(page.last, at.x, at.y, 2);
    }
    EXPECT_EQ(page.logs(), "[]") << "nothing is printed, no GL error is raised";
}

// The scene once the arm has reached its start goal, with the page's panel
// put away: the canvas alone.
void converged_scene(WebPage& page, Image* scene) {
    open_converged(page);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    page.eval(
        "document.getElementById('controls').hidden = true, "
        "document.getElementById('controls-show').hidden = true");
    sleep_for(0.5);
    *scene = page.capture();
}

// Each engine draws with a WebGL 2 of its own, from the same program: the
// start scene here is Chromium's but for a few pixels at the edges of lines
// and discs (measured: 0.19 % of the pixels off by more than 8 levels in a
// channel, 0.05 % by more than 128, in Firefox and in WebKitGTK alike).
TEST(WebDemo, TheStartSceneIsChromiumsButForAFewEdgePixels) {
    if (engine_name() == "chromium")
        GTEST_SKIP() << "compares another engine's picture with Chromium's";
    Image here, chromium;
    {
        WebPage page;
        converged_scene(page, &here);
    }
    ASSERT_FALSE(HasFatalFailure());
    {
        WebPage page(nullptr, "chromium");
        converged_scene(page, &chromium);
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(here.width, chromium.width);
    ASSERT_EQ(here.height, chromium.height);
    int beyond_8 = 0, beyond_128 = 0;
    for (int y = 0; y < here.height; ++y) {
        for (int x = 0; x < here.width; ++x) {
            const Rgb a = here.at(x, y), b = chromium.at(x, y);
            const int most =
                std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            beyond_8 += most > 8;
            beyond_128 += most > 128;
        }
    }
    const double pixels = static_cast<double>(here.width) * here.height;
    EXPECT_LE(beyond_8 / pixels, 0.01)
        << beyond_8 << " pixels off by more than 8 levels; saved as " << save_image(here, "here")
        << " and " << save_image(chromium, "chromium");
    EXPECT_LE(beyond_128 / pixels, 0.0025) << beyond_128 << " pixels off by more than 128 levels";
}

// Where the drag tests move the goal on the ground, mouse and touch alike: to
// the left of the arm, behind it, then to (1.5, 0, 0.5), where the lift starts.
struct DragPoints {
    Pixel a, b, c;
};

DragPoints drag_points(const Camera& camera) {
    return {project(camera, -1, 0, 1.5), project(camera, 1.2, 0, -0.8),
            project(camera, 1.5, 0, 0.5)};
}

// The goal under the cursor on the ground plane y = 0, or with Shift on the
// upright plane through the goal that faces the camera: found in closed form
// here, where the desktop reads the depth back.
TEST(WebDemo, LeftDragMovesTheGoalAndShiftDragLiftsIt) {
    WebPage page;
    Camera camera;
    open_converged(page, camera);

    const auto [a, b, c] = drag_points(camera);
    int ax = rounded(a.x), ay = rounded(a.y);
    page.move(ax, ay);
    page.button("left", true);
    EXPECT_TRUE(page.wait_for([&](const Image& i) { return goal_at(i, ax, ay); }, 2.0))
        << goal_at(page.last, ax, ay).message();
    EXPECT_TRUE(tip_reaches(page, {double(ax), double(ay)}));

    // Still held: the goal keeps following the pointer.
    glide(page, a, b, 10);
    int bx = rounded(b.x), by = rounded(b.y);
    EXPECT_TRUE(tip_reaches(page, {double(bx), double(by)}));
    page.button("left", false);

    int cx = rounded(c.x), cy = rounded(c.y);
    page.move(cx, cy);
    page.button("left", true);
    EXPECT_TRUE(tip_reaches(page, {double(cx), double(cy)}));
    page.button("left", false);

    // Lift it: Shift, then drag upward from the goal.
    page.key("ShiftLeft", true);
    page.button("left", true);
    const int lift = 200;
    glide(page, {double(cx), double(cy)}, {double(cx), double(cy - lift)}, 8);
    page.settle(0.3);
    page.button("left", false);
    page.key("ShiftLeft", false);
    expect_lifted(page, camera, 1.5, 0.5, {double(cx), double(cy - lift)});
    // Picking needs no program of its own here, so nothing is built or printed.
    EXPECT_EQ(page.logs(), "[]");
}

// The arrows move the goal over the ground in the camera's frame, 0.1 a
// press, and Page Up and Page Down raise and lower it 0.1. From the start
// camera, at azimuth 20 degrees, away from it on the ground is
// (-cos 20, 0, -sin 20) and its right (sin 20, 0, -cos 20); on screen the
// goal goes up, right, down and left, then up and down.
TEST(WebDemo, ArrowKeysMoveTheGoalInTheCamerasFrameAndPageUpAndDownRaiseAndLowerIt) {
    WebPage page;
    Camera camera;
    open_converged(page, camera);
    const double a = camera.azimuth * kDegree;
    const struct {
        const char* code;
        int presses;
        // A press's step in the world, and the way the goal goes on screen.
        double x, y, z;
        double screen_x, screen_y;
    } cases[] = {
        {"ArrowUp", 3, -std::cos(a), 0, -std::sin(a), 0, -1},
        {"ArrowRight", 4, std::sin(a), 0, -std::cos(a), 1, 0},
        {"ArrowDown", 5, std::cos(a), 0, std::sin(a), 0, 1},
        {"ArrowLeft", 2, -std::sin(a), 0, std::cos(a), -1, 0},
        {"PageUp", 4, 0, 1, 0, 0, -1},
        {"PageDown", 2, 0, -1, 0, 0, 1},
    };
    double goal[3] = {1, 0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Pixel from = project(camera, goal[0], goal[1], goal[2]);
        goal[0] += 0.1 * c.presses * c.x;
        goal[1] += 0.1 * c.presses * c.y;
        goal[2] += 0.1 * c.presses * c.z;
        const Pixel to = project(camera, goal[0], goal[1], goal[2]);
        // The expectation itself: the motion on screen is mostly the key's way.
        const double along = (to.x - from.x) * c.screen_x + (to.y - from.y) * c.screen_y;
        ASSERT_GT(along, std::max(30.0, 0.9 * std::hypot(to.x - from.x, to.y - from.y)))
            << "from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y << ")";
        for (int i = 0; i < c.presses; ++i)
            page.tap(c.code);
        EXPECT_TRUE(tip_reaches(page, to))
            << "goal (" << goal[0] << ", " << goal[1] << ", " << goal[2] << ")";
    }
    EXPECT_EQ(page.logs(), "[]");
}

// One finger works the goal as the left button does: a drag moves it over
// the ground, a tap puts it where the finger touched, and a press held still
// for half a second before the drag lifts it, as Shift does.
TEST(WebDemo, TouchOneFingerDragsTheGoalAndAPressHeldStillLiftsIt) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "touch");
    Camera camera;
    open_converged(page, camera);

    const auto [a, b, c] = drag_points(camera);
    page.touch("start", {{1, a.x, a.y}});
    touch_glide(page, {{1, a.x, a.y}}, {{1, b.x, b.y}}, 10);
    EXPECT_TRUE(tip_reaches(page, b));
    page.touch("end");

    page.touch("start", {{1, c.x, c.y}});
    page.touch("end");
    EXPECT_TRUE(tip_reaches(page, c));

    const Pixel held{double(rounded(c.x)), double(rounded(c.y))};
    const Pixel up{held.x, held.y - 200};
    page.touch("start", {{1, held.x, held.y}});
    page.settle(0.8);
    touch_glide(page, {{1, held.x, held.y}}, {{1, up.x, up.y}}, 8);
    page.settle(0.3);
    page.touch("end");
    expect_lifted(page, camera, 1.5, 0.5, up);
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
    EXPECT_TRUE(tip_reaches(page, goal, 1.0));

    // 30 pixels right and 12 down: one degree per pixel.
    page.button("right", true);
    glide(page, {760, 430}, {790, 442}, 6);
    page.button("right", false);
    camera.azimuth += 30;
    camera.elevation += 12;
    goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(tip_reaches(page, goal));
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
        EXPECT_TRUE(tip_reaches(page, goal));
        expect_grid_seen_by(page.last, camera);
    }
}

// Ctrl and an arrow turn the camera as a right drag of 5 CSS pixels that way
// does, and + and - zoom as a wheel notch does, whichever key makes them: the
// pictures are the same to the pixel. Home brings back the first converged
// picture from wherever the mouse or the keys took the camera.
TEST(WebDemo, CtrlArrowsOrbitAndPlusAndMinusZoomAsTheMouseDoesAndHomeBringsBackTheStart) {
    WebPage page;
    open_converged(page);
    page.settle(0.3);
    const Image first = page.capture();
    struct Case {
        const char* name;
        const char* code;
        std::vector<const char*> held;
        // The mouse's way: a right drag of (drag_x, drag_y) CSS pixels, or
        // else one wheel event of DOM delta `wheel`.
        int drag_x, drag_y, wheel;
        // The camera after either.
        double azimuth, elevation, distance;
    };
    const Case cases[] = {
        {"Ctrl + left", "ArrowLeft", {"ControlLeft"}, -5, 0, 0, 15, 20, 4},
        {"Ctrl + right", "ArrowRight", {"ControlLeft"}, 5, 0, 0, 25, 20, 4},
        {"Ctrl + up", "ArrowUp", {"ControlLeft"}, 0, -5, 0, 20, 15, 4},
        {"Ctrl + down", "ArrowDown", {"ControlLeft"}, 0, 5, 0, 20, 25, 4},
        // Shift and the arrows, for where the system keeps Ctrl and the arrows.
        {"Shift + left", "ArrowLeft", {"ShiftLeft"}, -5, 0, 0, 15, 20, 4},
        {"Shift + up", "ArrowUp", {"ShiftLeft"}, 0, -5, 0, 20, 15, 4},
        {"=", "Equal", {}, 0, 0, -100, 20, 20, 3.6},
        {"+, Shift and =", "Equal", {"ShiftLeft"}, 0, 0, -100, 20, 20, 3.6},
        {"keypad +", "NumpadAdd", {}, 0, 0, -100, 20, 20, 3.6},
        {"-", "Minus", {}, 0, 0, 100, 20, 20, 4 / 0.9},
        {"_, Shift and -", "Minus", {"ShiftLeft"}, 0, 0, 100, 20, 20, 4 / 0.9},
        {"keypad -", "NumpadSubtract", {}, 0, 0, 100, 20, 20, 4 / 0.9},
    };
    // Away from the arm and from the controls panel.
    const Pixel at{600, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.azimuth = c.azimuth;
        camera.elevation = c.elevation;
        camera.distance = c.distance;
        page.move(rounded(at.x), rounded(at.y));
        if (c.wheel != 0) {
            page.wheel(c.wheel);
        } else {
            page.button("right", true);
            glide(page, at, {at.x + c.drag_x, at.y + c.drag_y}, 5);
            page.button("right", false);
        }
        ASSERT_TRUE(tip_reaches(page, project(camera, 1, 0, 1))) << "by the mouse";
        expect_grid_seen_by(page.last, camera);
        const Image by_mouse = page.last;
        page.tap("Home");
        EXPECT_TRUE(shows(page, first)) << "Home after the mouse";

        page.tap(c.code, c.held);
        EXPECT_TRUE(shows(page, by_mouse)) << "by the keys";
        page.tap("Home");
        EXPECT_TRUE(shows(page, first)) << "Home after the keys";
    }

    for (int i = 0; i < 3; ++i)
        page.tap("ArrowLeft", {"ControlLeft"});
    for (int i = 0; i < 2; ++i)
        page.tap("ArrowUp", {"ControlLeft"});
    page.tap("Equal");
    page.tap("NumpadAdd");
    page.tap("Minus");
    Camera turned;
    turned.azimuth = 5;
    turned.elevation = 10;
    turned.distance = 3.6;
    ASSERT_TRUE(tip_reaches(page, project(turned, 1, 0, 1)));
    expect_grid_seen_by(page.last, turned);
    page.tap("Home");
    EXPECT_TRUE(shows(page, first)) << "Home after turns and zooms by the keys";
    EXPECT_EQ(page.logs(), "[]");
}

// Two fingers moving together orbit as the right button does, one degree per
// CSS pixel of their mean motion; spreading them zooms in one wheel notch per
// ratio of 1/0.9 and closing them zooms back out.
TEST(WebDemo, TouchTwoFingersOrbitAndPinchingZooms) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "touch");
    Camera camera;
    open_converged(page, camera);

    std::vector<Finger> fingers = {{1, 680, 400}, {2, 780, 400}};
    page.touch("start", fingers);
    const std::vector<Finger> turned = {{1, 710, 412}, {2, 810, 412}};
    touch_glide(page, fingers, turned, 6);
    fingers = turned;
    camera.azimuth += 30;
    camera.elevation += 12;
    Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(tip_reaches(page, goal));
    expect_grid_seen_by(page.last, camera);

    // 100 pixels apart at the start: 116 is past one step (111.1) and short
    // of two (123.5); back at 94 is past one step down from there (100).
    struct Step {
        double spread;
        double distance;
    };
    for (const Step& step : {Step{116, 3.6}, Step{94, 4.0}}) {
        SCOPED_TRACE(step.spread > 100 ? "spread" : "closed");
        const std::vector<Finger> to = {{1, 760 - step.spread / 2, 412},
                                        {2, 760 + step.spread / 2, 412}};
        touch_glide(page, fingers, to, 5);
        fingers = to;
        camera.distance = step.distance;
        goal = project(camera, 1, 0, 1);
        EXPECT_TRUE(tip_reaches(page, goal));
        expect_grid_seen_by(page.last, camera);
    }
    page.touch("end");
}

// A third finger, a cancelled touch, and a finger lifted off the canvas (over
// the controls panel) each end their gesture with no button left held: the
// mouse moved afterwards, with no button of its own, changes nothing.
TEST(WebDemo, TouchGesturesEndWithNothingHeld) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "touch");
    LeftOut left_out;
    Camera camera;
    open_converged(page, camera);
    Pixel goal;
    {
        SCOPED_TRACE("a third finger");
        const std::vector<Finger> two = {{1, 680, 400}, {2, 780, 400}};
        const std::vector<Finger> turned = {{1, 700, 400}, {2, 800, 400}};
        page.touch("start", two);
        touch_glide(page, two, turned, 4);
        camera.azimuth += 20;
        const std::vector<Finger> three = {{1, 700, 400}, {2, 800, 400}, {3, 750, 300}};
        page.touch("start", three);
        touch_glide(page, three, {{1, 740, 400}, {2, 840, 400}, {3, 790, 300}}, 4);
        page.touch("end");
        // A right button still held would turn the camera 60 degrees more.
        glide(page, {500, 300}, {560, 300}, 6);
        goal = project(camera, 1, 0, 1);
        page.settle(0.3);
        EXPECT_TRUE(tip_reaches(page, goal));
    }
    const Pixel b = project(camera, 0.5, 0, 1.8);
    if (!left_out.lacks(page, "touch-cancel", "a cancelled touch")) {
        SCOPED_TRACE("a cancelled touch");
        page.touch("start", {{1, goal.x, goal.y}});
        touch_glide(page, {{1, goal.x, goal.y}}, {{1, b.x, b.y}}, 8);
        EXPECT_TRUE(tip_reaches(page, b));
        page.touch("cancel");
        // A left button still held would drag the goal along.
        glide(page, {b.x, b.y}, {b.x + 150, b.y + 60}, 6);
        page.settle(0.5);
        EXPECT_TRUE(tip_reaches(page, b));
    }
    {
        SCOPED_TRACE("a finger lifted over the controls");
        const Pixel over{850, 700};
        ASSERT_EQ(page.eval("document.elementFromPoint(850, 700).closest('#controls') !== null"),
                  "true");
        page.touch("start", {{1, b.x, b.y}});
        touch_glide(page, {{1, b.x, b.y}}, {{1, over.x, over.y}}, 8);
        page.touch("end");
        glide(page, {over.x, over.y}, {over.x - 300, over.y - 300}, 6);
        page.settle(0.5);
        // With the panel out of the way: the goal stayed where the finger left it.
        page.eval("document.getElementById('controls-hide').click()");
        EXPECT_TRUE(page.wait_for([&](const Image& i) { return goal_at(i, over.x, over.y); }, 2.0))
            << goal_at(page.last, over.x, over.y).message();
    }
    if (!left_out.cases().empty())
        GTEST_SKIP() << left_out.cases();
}

// A finger whose end never reaches the page is gone once an event no longer
// lists it: the next one-finger drag moves the goal, where counted with the
// lost finger it would orbit the camera and leave the goal where it was.
TEST(WebDemo, TouchAFingerWhoseEndWasLostHoldsUpNoLaterDrag) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "touch");
    Camera camera;
    open_converged(page, camera);

    // Only its touchstart, from the page's script: the browser never hears of
    // the finger, so its own events list only the fingers it sent.
    ASSERT_EQ(page.eval("(() => { const c = document.getElementById('canvas');"
                        " const t = new Touch({identifier: 1000, target: c, clientX: 300,"
                        " clientY: 200});"
                        " return !c.dispatchEvent(new TouchEvent('touchstart', {touches: [t],"
                        " targetTouches: [t], changedTouches: [t], bubbles: true,"
                        " cancelable: true})); })()"),
              "true")
        << "the page takes the touch";
    const auto [a, b, c] = drag_points(camera);
    page.touch("start", {{1, a.x, a.y}});
    touch_glide(page, {{1, a.x, a.y}}, {{1, b.x, b.y}}, 10);
    page.touch("end");
    EXPECT_TRUE(tip_reaches(page, b));
    EXPECT_EQ(page.logs(), "[]");
}

// The canvas follows the page: its drawing buffer is the CSS size times the
// device pixel ratio, the scene is drawn for that size, and the mouse is
// mapped from CSS pixels to the drawing buffer's; the orbit turns one degree
// per CSS pixel at any ratio.
TEST(WebDemo, ResizesAndPixelRatiosReachTheSceneAndTheMouse) {
    WebPage page;
    LeftOut left_out;
    open_converged(page);
    const struct {
        int width, height;
        double ratio;
    } cases[] = {{800, 600, 1.0}, {640, 400, 2.0}, {1024, 768, 1.0}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                                 std::to_string(c.ratio);
        SCOPED_TRACE(name);
        if (c.ratio != 1.0 && left_out.lacks(page, "pixel-ratio", name))
            continue;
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
            EXPECT_TRUE(tip_reaches(page, to, 4.0));
            page.button("left", false);
        }
        const Pixel from{double(rounded(goal.x / c.ratio)), double(rounded(goal.y / c.ratio))};
        for (const int turn : {-20, 20}) {
            page.button("right", true);
            glide(page, from, {from.x + turn, from.y}, 4);
            page.button("right", false);
            page.move(rounded(from.x), rounded(from.y));
            camera.azimuth += turn;
            const Pixel seen = project(camera, 1, 0, 1);
            EXPECT_TRUE(tip_reaches(page, seen, 4.0)) << "turned " << turn;
        }
    }
    if (!left_out.cases().empty())
        GTEST_SKIP() << left_out.cases();
}

// A phone held upright, 390 x 844 CSS pixels at 3 device pixels each: the
// drawing buffer holds every device pixel, the view keeps the width the
// desktop frames, so the arm and the goal are on screen from the start, two
// fingers turn one degree per CSS pixel, and the page draws at least a third
// as many frames a second as the 1024 x 768 page.
TEST(WebDemo, PhoneUprightShowsTheArmAndTheGoalAtItsFullResolution) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "touch");
    SKIP_WHERE_LACKING(page, "pixel-ratio");
    page.viewport(390, 844, 3, true);
    // The screenshot holds the page's 1170 x 2532 device pixels, as does the
    // drawing buffer; the field of view is
    // 2 atan(tan 22.5 degrees * (4 / 3) / (1170 / 2532)).
    Camera camera;
    camera.width = 1170;
    camera.height = 2532;
    camera.fov_y = 100.1629;
    open_converged(page, camera);
    EXPECT_EQ(page.eval("[Module.canvas.width, Module.canvas.height]"), "[1170,2532]");
    const Image& first = page.last;
    EXPECT_GT(count_hue(first, Hue::cyan), 300) << "bones";
    EXPECT_GT(solid_blob(first, Hue::red).count, 4 * kMinDiscPixels) << "joint points";
    EXPECT_GT(solid_blob(first, Hue::white).count, 4 * kMinDiscPixels) << "node markers";
    const Pixel base = project(camera, 0, 0, 0);
    EXPECT_TRUE(hue_near(first, Hue::white, base.x, base.y, 3))
        << "the arm's foot: " << describe_near(first, base.x, base.y, 3);
    expect_grid_seen_by(first, camera);

    // Fingers in CSS pixels, 20 to the right.
    const std::vector<Finger> fingers = {{1, 150, 560}, {2, 250, 560}};
    page.touch("start", fingers);
    touch_glide(page, fingers, {{1, 170, 560}, {2, 270, 560}}, 4);
    page.touch("end");
    camera.azimuth += 20;
    const Pixel goal = project(camera, 1, 0, 1);
    EXPECT_TRUE(tip_reaches(page, goal));
}

// The marks are sized in CSS pixels, the page's logical ones: at a device
// pixel ratio r the tip (on its goal), the ball joint at (0, 0.5, 0) and the
// bones cover r^2 times the device pixels they cover at 1, on the desktop's
// 1024 x 768 and on a phone's 390 x 844 upright. The phone's widened framing
// draws the scene smaller by tan 22.5 degrees / tan(fov / 2) = 0.3466 across,
// and the marks shrink with it: the discs to 0.3466^2 = 0.120 of what they
// cover on the desktop's page at the same ratio, the bones, as wide as the
// discs are and as long as the phone's 390 CSS pixels of width make the arm
// (0.3809), to 0.3466 x 0.3809 = 0.132. Blended edge pixels count by their
// share; within 15 %.
TEST(WebDemo, MarksAreSizedInCssPixelsAndShrinkWithAPhonesFraming) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "pixel-ratio");
    struct View {
        int width, height;
        double ratio;
        double fov_y;
        double framing;  // the scene's size across against the desktop's
    };
    const View views[] = {
        {1024, 768, 1, 45, 1},           {1024, 768, 2, 45, 1},           {1024, 768, 3, 45, 1},
        {390, 844, 1, 100.1629, 0.3466}, {390, 844, 3, 100.1629, 0.3466},
    };
    struct Marks {
        double tip, joint, bones;
    };
    std::vector<Marks> measured;
    open_converged(page);
    for (const View& v : views) {
        const std::string name = std::to_string(v.width) + "x" + std::to_string(v.height) + " at " +
                                 std::to_string(v.ratio);
        SCOPED_TRACE(name);
        page.viewport(v.width, v.height, v.ratio);
        Camera camera;
        camera.width = static_cast<int>(v.width * v.ratio);
        camera.height = static_cast<int>(v.height * v.ratio);
        camera.fov_y = v.fov_y;
        const Pixel goal = project(camera, 1, 0, 1), ball = project(camera, 0, 0.5, 0);
        const double reach = kDiscReach * v.ratio * v.framing;
        // The tip stays on its goal; the page has taken the new size once it
        // shows there. (At 3 the gizmos' hairlines over the red joint blend to
        // orange discs of their own, which tip_on_goal would take for the goal.)
        // A frame at 3 takes SwiftShader a good part of a second.
        const auto tip_there = [&](const Image& i) {
            const Blob tip = solid_blob(i, Hue::yellow, goal.x, goal.y, reach);
            return i.width == camera.width && tip.count >= kMinDiscPixels / 4 &&
                   std::hypot(tip.x - goal.x, tip.y - goal.y) <= kPixelTolerance;
        };
        ASSERT_TRUE(page.wait_for(tip_there, 20.0))
            << "yellow near the goal: "
            << where(solid_blob(page.last, Hue::yellow, goal.x, goal.y, reach)) << " (image "
            << page.last.width << " x " << page.last.height << ")";
        measured.push_back({red_cover(page.last, goal.x, goal.y, reach),
                            red_cover(page.last, ball.x, ball.y, reach), cyan_cover(page.last)});
        std::printf("%s: tip %.0f, joint %.0f, bones %.0f device pixels\n", name.c_str(),
                    measured.back().tip, measured.back().joint, measured.back().bones);
    }
    page.viewport(1024, 768, 1);
    const struct {
        const char* what;
        std::size_t small, large;
        double tip_and_joint, bones;
    } cases[] = {
        {"1024 x 768 at 2 against 1", 0, 1, 4, 4},
        {"1024 x 768 at 3 against 1", 0, 2, 9, 9},
        {"390 x 844 at 3 against 1", 3, 4, 9, 9},
        {"390 x 844 against 1024 x 768, both at 1", 0, 3, 0.1201, 0.1320},
        {"390 x 844 against 1024 x 768, both at 3", 2, 4, 0.1201, 0.1320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Marks& a = measured[c.small];
        const Marks& b = measured[c.large];
        EXPECT_NEAR(b.tip / a.tip, c.tip_and_joint, 0.15 * c.tip_and_joint) << "tip";
        EXPECT_NEAR(b.joint / a.joint, c.tip_and_joint, 0.15 * c.tip_and_joint) << "joint";
        EXPECT_NEAR(b.bones / a.bones, c.bones, 0.15 * c.bones) << "bones";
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
    EXPECT_TRUE(tip_reaches(page, {double(ax), double(ay)}));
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
    EXPECT_TRUE(tip_reaches(page, seen));
}

// A held arrow moves the goal at each keydown the browser repeats while the
// key is down, and no farther once the key is released, or once the page has
// lost the focus, after which the browser sends it neither repeats nor the
// release.
TEST(WebDemo, AHeldArrowMovesTheGoalUntilReleasedOrUntilThePageLosesTheFocus) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "key-repeat");
    Camera camera;
    open_converged(page, camera);
    const double a = camera.azimuth * kDegree;
    const struct {
        const char* name;
        const char* code;
        int repeats;
        // Along the camera's right.
        double way;
        bool focus_lost;
    } cases[] = {
        {"released", "ArrowRight", 5, 1, false},
        {"focus lost", "ArrowLeft", 3, -1, true},
    };
    double along = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.key(c.code, true);
        for (int i = 0; i < c.repeats; ++i) {
            sleep_for(0.03);
            page.key(c.code, true, nullptr, true);
        }
        along += c.way * 0.1 * (1 + c.repeats);
        const Pixel held = project(camera, 1 + along * std::sin(a), 0, 1 - along * std::cos(a));
        EXPECT_TRUE(tip_reaches(page, held)) << "while held";
        if (c.focus_lost)
            page.eval("window.dispatchEvent(new FocusEvent('blur'))");
        else
            page.key(c.code, false);
        page.settle(0.5);
        const Image after = page.capture();
        EXPECT_TRUE(tip_on_goal(after, held.x, held.y));
        page.settle(0.5);
        EXPECT_TRUE(shows(page, after, 0)) << "the goal moved on";
        if (c.focus_lost)
            page.eval("window.dispatchEvent(new FocusEvent('focus'))");
    }
    EXPECT_EQ(page.logs(), "[]");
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

// The panel of controls lists those of the input the device has: the
// mouse's and the keys', or the touch screen's, and the keys' too once a
// key shows that a keyboard is there. At start it covers nothing of the arm,
// on a desktop page and on a phone.
TEST(WebDemo, ControlsPanelListsTheDevicesInputAwayFromTheArm) {
    const struct {
        const char* name;
        int width, height, ratio;
        bool mobile;
        // Pressed and released before the panel is looked at, if any.
        const char* key;
        // Mouse, touch, keys.
        const char* lists;
    } cases[] = {
        // Headless Chromium reports no pointer; the mouse's controls are shown then.
        {"desktop", 1024, 768, 1, false, nullptr, "[true,false,true]"},
        {"small page", 640, 400, 2, false, nullptr, "[true,false,true]"},
        {"phone", 390, 844, 3, true, nullptr, "[false,true,false]"},
        {"phone with a keyboard", 390, 844, 3, true, "ShiftLeft", "[false,true,true]"},
    };
    LeftOut left_out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebPage page;
        if ((c.mobile && left_out.lacks(page, "coarse-pointer", c.name)) ||
            (c.ratio != 1 && left_out.lacks(page, "pixel-ratio", c.name)))
            continue;
        page.viewport(c.width, c.height, c.ratio, c.mobile);
        page.open();
        if (c.key != nullptr)
            page.tap(c.key);
        EXPECT_EQ(page.eval("[document.getElementById('controls').hidden, "
                            "document.getElementById('controls-show').hidden]"),
                  "[false,true]");
        EXPECT_EQ(page.eval("['mouse', 'touch', 'keys'].map(list => "
                            "!document.getElementById('controls-' + list).hidden)"),
                  c.lists);
        double left = 0, top = 0, width = 0, height = 0;
        const std::string rect = page.eval(
            "(b => [b.left, b.top, b.width, b.height])(document.getElementById('controls')"
            ".getBoundingClientRect())");
        ASSERT_EQ(std::sscanf(rect.c_str(), "[%lf,%lf,%lf,%lf]", &left, &top, &width, &height), 4)
            << rect;
        // The scene under the panel, with the panel out of sight.
        page.eval("document.getElementById('controls').style.visibility = 'hidden'");
        ASSERT_TRUE(
            page.wait_for([](const Image& i) { return count_hue(i, Hue::cyan) > 300; }, 10));
        int arm = 0;
        for (int y = static_cast<int>(top * c.ratio); y < (top + height) * c.ratio; ++y) {
            for (int x = static_cast<int>(left * c.ratio); x < (left + width) * c.ratio; ++x) {
                if (!page.last.inside(x, y))
                    continue;
                const Hue hue = classify(page.last.at(x, y));
                arm += hue != Hue::black && hue != Hue::grey && hue != Hue::other ? 1 : 0;
            }
        }
        EXPECT_EQ(arm, 0) << "pixels of the arm or the goal under the panel at " << rect;
    }
    if (!left_out.cases().empty())
        GTEST_SKIP() << left_out.cases();
}

// Hidden, the panel stays hidden in this browser, also after a reload, until
// shown again; the keyboard goes to the scene from the start, and back to it
// after the panel's buttons, so Escape and S need no click on it first.
TEST(WebDemo, ControlsPanelStaysHiddenOnceHiddenAndKeysNeedNoClick) {
    WebPage page;
    page.open();
    const std::string state =
        "[document.getElementById('controls').hidden, "
        "document.getElementById('controls-show').hidden, "
        "document.activeElement === Module.canvas, localStorage.getItem('ik-demo.controls')]";
    EXPECT_EQ(page.eval(state), "[false,true,true,null]");
    // Clicked as a user would, at the middle of its button.
    auto click = [&page](const char* id) {
        double x = 0, y = 0;
        const std::string centre =
            page.eval(std::string("(b => [b.left + b.width / 2, b.top + b.height / 2])(document."
                                  "getElementById('") +
                      id + "').getBoundingClientRect())");
        ASSERT_EQ(std::sscanf(centre.c_str(), "[%lf,%lf]", &x, &y), 2) << centre;
        page.move(rounded(x), rounded(y));
        page.button("left", true);
        page.button("left", false);
    };
    click("controls-hide");
    EXPECT_EQ(page.eval(state), "[true,false,true,\"hidden\"]");
    page.open();
    EXPECT_EQ(page.eval(state), "[true,false,true,\"hidden\"]") << "after a reload";

    // No click since the reload: S and Escape reach the scene.
    page.eval(
        "window.keysOnCanvas = []; Module.canvas.addEventListener('keydown', "
        "e => window.keysOnCanvas.push(e.code))");
    page.key("KeyS", true);
    page.key("KeyS", false);
    page.key("Escape", true);
    page.key("Escape", false);
    EXPECT_EQ(page.eval("window.keysOnCanvas"), "[\"KeyS\",\"Escape\"]");
    Clock::time_point begin = Clock::now();
    std::string ended;
    while ((ended = page.eval("Module.ended === true")) != "true" && seconds_since(begin) < 5)
        sleep_for(0.05);
    EXPECT_EQ(ended, "true") << "Escape without a click ends the program";

    click("controls-show");
    page.open();
    EXPECT_EQ(page.eval(state), "[false,true,true,null]") << "shown again, after a reload";
}

// Bright pixels, against the dark page, on the band up to 4 CSS pixels
// outside an element's box, where a focus ring is drawn; and the pixels of
// that band.
struct Ring {
    int bright;
    int band;
};

Ring ring_around(WebPage& page, const std::string& id) {
    double left = 0, top = 0, right = 0, bottom = 0;
    const std::string box = page.eval(
        "(b => [b.left, b.top, b.right, b.bottom])(document."
        "getElementById('" +
        id + "').getBoundingClientRect())");
    if (std::sscanf(box.c_str(), "[%lf,%lf,%lf,%lf]", &left, &top, &right, &bottom) != 4)
        return {0, 0};
    const Image image = page.capture();
    Ring ring{0, 0};
    for (int y = rounded(top) - 4; y < rounded(bottom) + 4; ++y) {
        for (int x = rounded(left) - 4; x < rounded(right) + 4; ++x) {
            const bool inside_box = x >= rounded(left) && x < rounded(right) && y >= rounded(top) &&
                                    y < rounded(bottom);
            if (inside_box || !image.inside(x, y))
                continue;
            const Rgb c = image.at(x, y);
            ++ring.band;
            ring.bright += std::max({c.r, c.g, c.b}) > 180 ? 1 : 0;
        }
    }
    return ring;
}

// F1 and ? show and hide the panel of controls as its buttons do, and the
// browser remembers it the same way; neither opens the browser's help or its
// find, and a held F1 toggles once. F1 goes on to the program, which has no
// use for it here; ? reaches nothing else, also where the layout makes it
// with a key the program zooms with (Shift and the minus key's place on a
// German keyboard). Tab takes the focus from the canvas to the panel's
// button, with a ring around it, and Enter or Space presses it.
TEST(WebDemo, F1AndQuestionMarkToggleTheControlsAndTabReachesTheirButtons) {
    WebPage page;
    LeftOut left_out;
    open_converged(page);
    page.settle(0.3);
    const Image first = page.capture();
    const std::string state =
        "[document.getElementById('controls').hidden, "
        "document.getElementById('controls-show').hidden, document.activeElement.id, "
        "localStorage.getItem('ik-demo.controls')]";
    const std::string shown = "[false,true,\"canvas\",null]";
    const std::string hidden = "[true,false,\"canvas\",\"hidden\"]";
    // The keydowns that went on past the page's own listeners and the
    // program's, and whether their default was prevented.
    page.eval(
        "window.keysPast = []; window.addEventListener('keydown', e => { if (e.key !== 'Shift') "
        "keysPast.push([e.code, e.defaultPrevented]); })");
    const struct {
        const char* name;
        const char* code;
        std::vector<const char*> held;
        const char* value;
        const char* past;
    } cases[] = {
        {"F1", "F1", {}, nullptr, "[[\"F1\",true],[\"F1\",true]]"},
        {"?, Shift and /", "Slash", {"ShiftLeft"}, nullptr, "[]"},
        {"?, Shift and the German minus key's place", "Minus", {"ShiftLeft"}, "?", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value != nullptr && left_out.lacks(page, "layout-keys", c.name))
            continue;
        page.eval("keysPast.length = 0");
        page.tap(c.code, c.held, c.value);
        EXPECT_EQ(page.eval(state), hidden);
        page.tap(c.code, c.held, c.value);
        EXPECT_EQ(page.eval(state), shown);
        EXPECT_EQ(page.eval("keysPast"), c.past);
        // The same scene under the panel shown again: the key did nothing else.
        // NOTE: WebKitGTK draws the panel shown again (its translucent
        // background, its rounded corners) up to 6 levels of 255 off from the
        // first time; a scene that changed differs by far more.
        EXPECT_TRUE(shows(page, first, 3.0, 8));
    }

    page.key("F1", true);
    for (int i = 0; i < 3; ++i)
        page.key("F1", true, nullptr, true);
    page.key("F1", false);
    EXPECT_EQ(page.eval(state), hidden) << "held";
    page.open();
    EXPECT_EQ(page.eval(state), hidden) << "after a reload";
    page.tap("F1");
    EXPECT_EQ(page.eval(state), shown);

    const std::string focus =
        "(e => [e.id, e.matches(':focus-visible'), getComputedStyle(e).outlineStyle !== 'none' "
        "&& parseFloat(getComputedStyle(e).outlineWidth) > 0])(document.activeElement)";
    const struct {
        const char* button;
        const char* press;
        const std::string& after;
    } presses[] = {{"controls-hide", "Enter", hidden}, {"controls-show", "Space", shown}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.button);
        const Ring unfocused = ring_around(page, p.button);
        page.tap("Tab");
        EXPECT_EQ(page.eval(focus), std::string("[\"") + p.button + "\",true,true]");
        // The ring may come a frame or two after the focus.
        Ring focused = ring_around(page, p.button);
        for (int i = 0; i < 20 && focused.bright <= focused.band / 4; ++i) {
            sleep_for(0.1);
            focused = ring_around(page, p.button);
        }
        EXPECT_LT(unfocused.bright, unfocused.band / 10) << "before the Tab";
        EXPECT_GT(focused.bright, focused.band / 4) << "of " << focused.band << " pixels around";
        page.tap(p.press);
        EXPECT_EQ(page.eval(state), p.after) << "after " << p.press;
    }
    EXPECT_EQ(page.logs(), "[]");
    if (!left_out.cases().empty())
        GTEST_SKIP() << left_out.cases();
}

// Waits up to `seconds` for the page's expression to come to `expected`; its
// last value otherwise.
::testing::AssertionResult comes_to(WebPage& page, const std::string& expression,
                                    const std::string& expected, double seconds) {
    const Clock::time_point begin = Clock::now();
    std::string value;
    for (;;) {
        value = page.eval(expression);
        if (value == expected)
            return ::testing::AssertionSuccess();
        if (seconds_since(begin) >= patience(seconds))
            break;
        sleep_for(0.1);
    }
    return ::testing::AssertionFailure() << expression << " is " << value << ", not " << expected;
}

// The solver panel's text, as [[label, value], ...].
const char solver_lines[] =
    "[...document.querySelectorAll('#solver-lines tr')].map(r => [...r.cells].map(c => "
    "c.textContent))";
const char solver_value[] =
    "(label => [...document.querySelectorAll('#solver-lines tr')].find(r => "
    "r.cells[0].textContent === label).cells[1].textContent)";

// What the panel's plot shows, read back from its canvas by its colours: the
// threshold's green line, the curve's blue above it, where the curve's newest
// end is, and the restarts' orange. Edges blend over the plot's dark, and an
// engine may spread a one-pixel line over two rows at half strength.
const char solver_plot_reader[] =
    "window.solverPlot = () => { const p = document.getElementById('solver-plot'); "
    "const c = document.createElement('canvas'); c.width = p.width; c.height = p.height; "
    "const g = c.getContext('2d', {willReadFrequently: true}); g.drawImage(p, 0, 0); "
    "const d = g.getImageData(0, 0, c.width, c.height).data; "
    "const at = (x, y) => d.subarray((y * c.width + x) * 4, (y * c.width + x) * 4 + 3); "
    "let line = -1, most = 0; "
    "for (let y = 0; y < c.height; ++y) { let n = 0; for (let x = 0; x < c.width; ++x) { "
    "const [r, g, b] = at(x, y); n += g > r + 40 && g > b + 40; } "
    "if (n > most) { most = n; line = y; } } "
    "let above = 0, newest = -1, top = -1, restart = 0; "
    "for (let x = 0; x < c.width; ++x) for (let y = 0; y < c.height; ++y) { "
    "const [r, g, b] = at(x, y); "
    "if (b > 150 && r < 60) { above += y < line - 1; "
    "if (x > newest) { newest = x; top = y; } } "
    "restart += r > 200 && g >= 60 && g <= 140 && b <= 90; } "
    "return {line, above, newestBelow: line >= 0 && newest >= 0 && top > line + 1, restart}; }";

// F2 and the button among the controls show and hide the solver panel,
// whose text is the program's numbers and whose plot is the distance's: a
// goal far but within reach makes it rise and fall back under the
// threshold, one out of reach restarts the arm, which the plot marks and the
// count says. Its sentence for assistive technology changes at most once a
// second.
TEST(WebDemo, F2AndItsButtonShowTheSolverPanelWithTheSolversNumbersAndPlot) {
    WebPage page;
    open_converged(page);
    page.settle(0.3);
    const Image first = page.capture();
    const std::string shown =
        "[document.getElementById('solver').hidden, "
        "document.getElementById('solver-toggle').ariaPressed]";
    EXPECT_EQ(page.eval(shown), "[true,\"false\"]") << "hidden at start";

    // Shown and hidden again, the page is as it was: the panel lies over the
    // canvas and changes nothing of the scene.
    page.tap("F2");
    ASSERT_TRUE(comes_to(page, shown, "[false,\"true\"]", 3.0));
    page.tap("F2");
    EXPECT_TRUE(comes_to(page, shown, "[true,\"false\"]", 3.0));
    EXPECT_TRUE(shows(page, first, 3.0, 8));
    page.tap("F2");
    ASSERT_TRUE(comes_to(page, shown, "[false,\"true\"]", 3.0));
    // The numbers of a converged arm; the distance is whatever hair is left.
    EXPECT_TRUE(comes_to(page, std::string(solver_value) + "('state')", "\"converged\"", 3.0))
        << page.eval(solver_lines);
    EXPECT_EQ(page.eval(std::string(solver_value) + "('iterations')"), "\"0 this frame\"");
    EXPECT_EQ(page.eval(std::string(solver_value) + "('threshold')"), "\"0.001\"");
    EXPECT_EQ(page.eval(std::string(solver_value) + "('spent')"), "\"0 of 100\"");
    EXPECT_EQ(page.eval(std::string(solver_value) + "('restarts')"), "\"0\"");
    EXPECT_EQ(page.eval("[...document.querySelectorAll('#solver-joints th')].map(c => "
                        "c.textContent).join()"),
              "\"ball x,ball y,ball z,hinge x,twist y,universal x,universal z\"");

    // The sentence, and each time it changes.
    page.eval(
        "window.said = []; new MutationObserver(() => said.push([performance.now(), "
        "document.getElementById('solver-said').textContent])).observe("
        "document.getElementById('solver-said'), {childList: true, characterData: true, "
        "subtree: true})");
    page.eval(solver_plot_reader);

    const Camera camera;
    const Pixel reachable = project(camera, -1, 0, 1.5);
    page.move(rounded(reachable.x), rounded(reachable.y));
    page.button("left", true);
    EXPECT_TRUE(comes_to(page, "(p => p.above > 0 && p.newestBelow)(solverPlot())", "true", 5.0))
        << "rise and fall: " << page.eval("solverPlot()");
    page.button("left", false);

    // 4 from the ball joint at (0, 0.5, 0), which reaches 2.5.
    const Pixel unreachable = project(camera, -4, 0, 0);
    page.move(rounded(unreachable.x), rounded(unreachable.y));
    page.button("left", true);
    page.settle(0.3);
    page.button("left", false);
    EXPECT_TRUE(comes_to(page, std::string(solver_value) + "('restarts') !== '0'", "true", 10.0));
    EXPECT_TRUE(comes_to(page, "solverPlot().restart > 0", "true", 5.0))
        << page.eval("solverPlot()");
    EXPECT_EQ(page.eval("solverPlot().newestBelow"), "false")
        << "the goal is out of reach: " << page.eval("solverPlot()") << ", "
        << page.eval(solver_lines);
    // Solving on, the numbers change every frame; the sentence at most once a second.
    page.settle(3.5);
    const std::string said = page.eval("said.length");
    EXPECT_GE(std::atoi(said.c_str()), 2) << page.eval("said");
    // Each change is seen as the frame that made it ends, a few milliseconds on.
    EXPECT_EQ(page.eval("said.every((s, i) => i === 0 || s[0] - said[i - 1][0] > 950)"), "true")
        << page.eval("said.map(s => Math.round(s[0]))");
    EXPECT_EQ(page.eval("said.every(s => s[1].startsWith('Solver '))"), "true")
        << page.eval("said");

    // The button hides it, as F2 does.
    page.eval("document.getElementById('solver-toggle').click()");
    EXPECT_TRUE(comes_to(page, shown, "[true,\"false\"]", 3.0));
    EXPECT_EQ(page.eval("document.getElementById('solver-said').textContent"), "\"\"");
    page.eval("document.getElementById('solver-toggle').click()");
    EXPECT_TRUE(comes_to(page, shown, "[false,\"true\"]", 3.0));
    EXPECT_EQ(page.eval("document.activeElement.id"), "\"canvas\"") << "keys go on to the scene";

    page.tap("F2");
    EXPECT_TRUE(comes_to(page, shown, "[true,\"false\"]", 3.0));
    EXPECT_EQ(page.logs(), "[]");
}

// The canvas tells assistive technology what it is and which keys it takes.
TEST(WebDemo, CanvasTellsAssistiveTechnologyWhatItIsAndWhichKeysItTakes) {
    WebPage page;
    SKIP_WHERE_LACKING(page, "ax");
    page.open();
    const std::string named = page.command("ax #canvas");
    EXPECT_EQ(named.rfind("[\"application\",\"", 0), 0u) << named;
    for (const char* key :
         {"left button", "Shift", "right button", "wheel", "Arrow keys", "Page Up", "Page Down",
          "Ctrl", "plus", "minus", "Home", "S runs", "F1", "Escape"})
        EXPECT_NE(named.find(key), std::string::npos) << key << " in " << named;
    EXPECT_EQ(page.logs(), "[]");
}

// The driver's browser runs in a process group of its own, and the driver
// ends the whole group however the driver itself is ended: told to quit, at
// the end of its input (the test that ran it is gone), or by a signal. The
// browser is started through a script that runs it as its child, as the
// system's chromium does with a profile of its own: ending only the process
// the driver started would leave the browser running. (The engine's own
// program: chromium, firefox, or WebKitWebDriver, which runs MiniBrowser.)
TEST(WebDemo, DriverLeavesNoBrowserBehind) {
    const std::string wrapper = "/tmp/ik-web-e2e-browser-" + std::to_string(getpid());
    {
        std::ofstream script(wrapper);
        script << "#!/bin/sh\n" << engine_program() << " \"$@\"\necho the browser ended >&2\n";
    }
    ASSERT_EQ(chmod(wrapper.c_str(), 0700), 0);
    const struct {
        const char* name;
        WebPage::Ending how;
    } cases[] = {
        {"quit", WebPage::Ending::quit},
        {"end of input", WebPage::Ending::end_of_input},
        {"terminated", WebPage::Ending::terminated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebPage page(wrapper.c_str());
        const pid_t group = page.browser();
        ASSERT_GT(running_in_group(group), 0) << "the browser runs in group " << group;
        page.end(c.how);
        Clock::time_point begin = Clock::now();
        int left = 0;
        while ((left = running_in_group(group)) > 0 && seconds_since(begin) < 10)
            sleep_for(0.1);
        EXPECT_EQ(left, 0) << "processes of the browser's group " << group << " still run";
    }
    std::remove(wrapper.c_str());
}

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

// Escape, and closing the page, end the program: the loop stops and the
// desktop's shutdown runs, after which the page is told.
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
        while ((ended = page.eval("Module.ended === true")) != "true" &&
               seconds_since(begin) < patience(2))
            sleep_for(0.05);
        EXPECT_EQ(ended, "true") << "still running " << patience(2) << " s after the request";
        EXPECT_EQ(page.eval("Browser.mainLoop.func === null"), "true") << "the loop is cancelled";
        const std::string logs = page.logs();
        EXPECT_EQ(logs, "[]") << "nothing printed, no error";
    }
}

// Escape on the controls panel, on its button or on the button that shows it,
// dismisses the panel and leaves the demo drawing; Escape on the scene ends
// the demo, and the page then says so in words with a button that starts it
// again.
TEST(WebDemo, EscapeOnThePanelHidesItAndElsewhereEndsTheDemoWithAWayToStartAgain) {
    WebPage page;
    open_converged(page);
    const std::string state =
        "[document.getElementById('controls').hidden, document.activeElement.id, "
        "Module.ended === true]";
    page.eval("localStorage.removeItem('ik-demo.controls')");
    page.open();
    EXPECT_EQ(page.eval(state), "[false,\"canvas\",false]");
    // The panel's button focused, as Tab from the canvas puts it there.
    page.tap("Tab");
    EXPECT_EQ(page.eval(state), "[false,\"controls-hide\",false]");
    page.tap("Escape");
    EXPECT_EQ(page.eval(state), "[true,\"canvas\",false]") << "Escape on the panel's button";
    // The button that shows the panel again.
    page.eval("document.getElementById('controls-show').focus()");
    page.tap("Escape");
    EXPECT_EQ(page.eval(state), "[true,\"canvas\",false]") << "Escape on the show button";
    // Still drawing: a drag moves the goal.
    const Camera camera;
    const Pixel to = project(camera, -1, 0, 1.5);
    page.move(rounded(to.x), rounded(to.y));
    page.button("left", true);
    EXPECT_TRUE(tip_reaches(page, to, 5.0)) << "after Escape on the panel";
    page.button("left", false);
    EXPECT_EQ(page.eval("document.getElementById('ended').hidden"), "true");

    page.tap("Escape");
    Clock::time_point begin = Clock::now();
    std::string ended;
    while ((ended = page.eval("Module.ended === true")) != "true" &&
           seconds_since(begin) < patience(2))
        sleep_for(0.05);
    ASSERT_EQ(ended, "true") << "Escape on the scene";
    EXPECT_EQ(page.eval("[document.getElementById('ended').hidden, "
                        "document.querySelector('#ended p').textContent, "
                        "document.activeElement.id, document.activeElement.textContent]"),
              "[false,\"The demo has ended (Escape ends it).\",\"start-again\","
              "\"Start again\"]");
    // Start again, pressed from the keyboard: a fresh page (without the mark
    // left on this one), drawing again.
    page.eval("window.before = true");
    page.tap("Enter");
    const std::string fresh =
        "window.before !== true && typeof Module !== 'undefined' && Module.calledRun === true";
    begin = Clock::now();
    for (;;) {
        std::string answer;
        try {
            answer = page.eval(fresh);
        } catch (const std::runtime_error&) {
            // Asked while the page was being replaced.
        }
        if (answer == "true" || seconds_since(begin) > patience(5))
            break;
        sleep_for(0.1);
    }
    ASSERT_EQ(page.eval(fresh), "true") << "no fresh page after Start again";
    EXPECT_TRUE(tip_reaches(page, project(camera, 1, 0, 1), 15.0)) << "after Start again";
    EXPECT_EQ(page.eval("document.getElementById('ended').hidden"), "true");
}

// The keys labelled + and - zoom by what they type on the user's layout, as
// German and Swedish keyboards send them (KeyboardEvent.key and .code): the
// German + sits where US ] does and its - where US / does, the Swedish + where
// US - does; the keys at the US zoom keys' places (German ß and ´, Swedish ´)
// zoom nothing, and a Cyrillic letter at S's place runs a solver step.
TEST(WebDemo, ZoomKeysGoByWhatTheyTypeOnGermanAndSwedishKeyboards) {
    WebPage page;
    open_converged(page);
    page.settle(0.3);
    const Image first = page.capture();
    struct Case {
        const char* name;
        const char* code;
        const char* value;
        std::vector<const char*> held;
        // Wheel events of that DOM delta that zoom alike, or 0 for none.
        int wheel;
    };
    const Case cases[] = {
        {"de +", "BracketRight", "+", {}, -100},
        {"de * (Shift and +)", "BracketRight", "*", {"ShiftLeft"}, 0},
        {"de -", "Slash", "-", {}, 100},
        {"de _ (Shift and -)", "Slash", "_", {"ShiftLeft"}, 100},
        {"de \u00df", "Minus", "\u00df", {}, 0},
        {"de \u00b4", "Equal", "Dead", {}, 0},
        {"se +", "Minus", "+", {}, -100},
        {"se -", "Slash", "-", {}, 100},
        {"se \u00b4", "Equal", "Dead", {}, 0},
        {"ch + (Shift and 1)", "Digit1", "+", {"ShiftLeft"}, -100},
    };
    const Pixel at{600, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image expected = first;
        if (c.wheel != 0) {
            page.move(rounded(at.x), rounded(at.y));
            page.wheel(c.wheel);
            Camera camera;
            camera.distance = c.wheel < 0 ? 3.6 : 4 / 0.9;
            ASSERT_TRUE(tip_reaches(page, project(camera, 1, 0, 1))) << "by the wheel";
            expected = page.last;
            page.tap("Home");
            EXPECT_TRUE(shows(page, first)) << "Home after the wheel";
        }
        page.tap(c.code, c.held, c.value);
        EXPECT_TRUE(shows(page, expected)) << "by the key";
        page.tap("Home");
        EXPECT_TRUE(shows(page, first)) << "Home after the key";
    }
    EXPECT_EQ(page.logs(), "[]");
}

// The WebGL context's loss and restoration, as the GPU resetting would bring
// them, through WEBGL_lose_context: while lost the page draws nothing and
// reports nothing; once back, every object is made again on the new GL and
// the same scene shows, with the goal still dragging. Nothing may use an
// object of the lost GL ("object does not belong to this context").
TEST(WebDemo, ALostContextComesBackWithTheSameSceneAndTheGoalStillDrags) {
    struct Case {
        const char* name;
        // The page's size while the context is lost, 0 to leave it.
        int width;
        int height;
    };
    const Case cases[] = {{"as it was", 0, 0}, {"resized while lost", 800, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebPage page;
        Camera camera;
        open_converged(page, camera);
        page.settle(0.3);
        const Image before = page.capture();
        EXPECT_EQ(page.logs(), "[]");

        page.eval(
            "(window.lose = Module.canvas.getContext('webgl2')"
            ".getExtension('WEBGL_lose_context')).loseContext()");
        page.settle(0.5);
        EXPECT_EQ(page.eval("Module.canvas.getContext('webgl2').isContextLost()"), "true");
        if (c.width > 0) {
            page.viewport(c.width, c.height, 1.0);
            camera.width = c.width;
            camera.height = c.height;
        }
        page.settle(0.5);
        EXPECT_EQ(page.eval("Browser.mainLoop.func !== null && Module.ended !== true"), "true")
            << "the program runs on";
        EXPECT_EQ(page.logs(), "[]") << "no GL error, no abort while lost";

        page.eval("window.lose.restoreContext()");
        Pixel goal = project(camera, 1, 0, 1);
        ASSERT_TRUE(tip_reaches(page, goal, 10)) << "the scene is back";
        expect_grid_seen_by(page.last, camera);
        if (c.width == 0) {
            int changed = 0;
            for (std::size_t i = 0; i < before.pixels.size(); ++i)
                changed += before.pixels[i] != page.last.pixels[i] ? 1 : 0;
            EXPECT_EQ(changed, 0) << "pixels differ from the scene before the loss";
        }

        const Pixel a = project(camera, -1, 0, 1.5);
        page.move(rounded(a.x), rounded(a.y));
        page.button("left", true);
        EXPECT_TRUE(tip_reaches(page, {double(rounded(a.x)), double(rounded(a.y))}, 4.0));
        page.button("left", false);
        EXPECT_EQ(page.logs(), "[]") << "nothing of the lost GL is used";
    }
}

// The banner the page shows a failure on: its dark red and, inside it, the
// white of its text.
::testing::AssertionResult failure_banner_shown(const Image& image) {
    int banner = 0, text = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = image.at(x, y);
            if (std::abs(c.r - 0x8b) < 8 && std::abs(c.g - 0x1a) < 8 && std::abs(c.b - 0x1a) < 8)
                ++banner;
            else if (c.r > 200 && c.g > 200 && c.b > 200 && banner > 0)
                ++text;
        }
    }
    if (banner > 20000 && text > 300)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << banner << " banner pixels, " << text << " text pixels; saved to "
           << save_image(image, "failure-banner");
}

// Why the program stopped, shown over the canvas in the line the console got,
// or, without WebGL 2, in words a user can act on while the console keeps the
// line; the page keeps its own title.
TEST(WebDemo, FailuresAreShownOnThePageInTheConsolesLineOrAUsersWords) {
    struct Case {
        const char* name;
        void (*before_open)(WebPage&);
        void (*after_open)(WebPage&);
        const char* line;
        // What the page shows, where it is not the line.
        const char* shown;
    };
    const Case cases[] = {
        {"no WebGL 2", [](WebPage& p) { p.command("without-webgl2"); }, [](WebPage&) {},
         "ik-demo: the display cannot create an OpenGL context",
         "This demo needs WebGL 2, which this browser has turned off or does not offer. Try "
         "another browser, or turn on hardware acceleration in this browser's settings."},
        // Another script takes the memory the program could grow into, all
        // but pieces smaller than the program asks for a frame: its next
        // allocation throws.
        {"memory exhausted", [](WebPage&) {},
         [](WebPage& p) {
             p.eval(
                 "(() => { for (let size = 1 << 26; size >= 4096; )"
                 " if (!Module._malloc(size)) size >>= 1; })()");
         },
         "ik-demo: stopped by std::bad_alloc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebPage page;
        c.before_open(page);
        page.open();
        c.after_open(page);
        EXPECT_TRUE(page.wait_for(failure_banner_shown, 10)) << failure_banner_shown(page.last);
        EXPECT_EQ(page.eval("document.getElementById('failure').textContent"),
                  std::string("\"") + (c.shown != nullptr ? c.shown : c.line) + "\"");
        EXPECT_EQ(page.logs(), std::string("[\"") + c.line + "\"]");
        EXPECT_EQ(page.eval("document.title"), "\"Inverse Kinematics - Tovald - 2014\"");
        EXPECT_EQ(page.eval("Browser.mainLoop.func === null"), "true") << "the loop is stopped";
    }
}

}  // namespace
}  // namespace e2e
