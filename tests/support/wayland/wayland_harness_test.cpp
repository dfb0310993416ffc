// The Wayland test harness against a real headless sway: the probe window
// appears where the tree says, grim sees its colour there, and virtual input
// reaches it with exact coordinates, codes and modifiers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wayland/capture.h"
#include "tests/support/wayland/sway_server.h"
#include "tests/support/wayland/virtual_input.h"

// The test process's environment, from which the probe's environment is built.
extern "C" char** environ;

namespace {

using test_support::RgbImage;
using test_support::SwayServer;
using test_support::VirtualInput;
using test_support::WindowInfo;
using Clock = std::chrono::steady_clock;

// Generous: sway, grim and the probe share two cores with sanitized builds.
constexpr double kWaitSeconds = 20.0;

// Truncates to whole milliseconds; 0.1 seconds becomes 100 ms.
Clock::time_point deadline_after(double seconds) {
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
}

// The probe window as a child process whose standard output we read line
// by line.
class Probe {
public:
    // Builds argv from WAYLAND_PROBE_PATH followed by `arguments`. The environment is the test's
    // own minus any WAYLAND_* and XDG_RUNTIME_DIR entries, with the server's client variables
    // appended, so the probe reaches only this compositor. If pipe2 fails, pid_ and fd_ stay -1
    // and next() returns empty at once.
    Probe(const SwayServer& server, const std::vector<std::string>& arguments) {
        int channel[2];
        // O_CLOEXEC keeps both pipe ends out of the probe, except the copy that dup2 makes its
        // standard output, because dup2 does not give the new descriptor the close-on-exec flag.
        if (pipe2(channel, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> words = {WAYLAND_PROBE_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("WAYLAND_", 0) != 0 && variable.rfind("XDG_RUNTIME_DIR=", 0) != 0)
                variables.push_back(variable);
        }
        for (const std::string& entry : server.client_environment())
            variables.push_back(entry);
        // The char pointers point into words and variables, which outlive the execve call, so they
        // stay valid.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_ = fork();
        // Runs in the child only. When execve fails the child exits with 127, which wait_exit
        // returns as an ordinary status.
        if (pid_ == 0) {
            dup2(channel[1], 1);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // Closing the parent's copy of the write end lets read() see end of file once the probe's
        // output closes; otherwise next() would wait out its deadline.
        close(channel[1]);
        fd_ = channel[0];
    }
    // A probe that wait_exit already reaped has pid_ -1 and is not signalled again. Otherwise it
    // is killed and reaped, so no zombie outlives the test.
    ~Probe() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Returns the first line not yet returned whose first word is among
    // `words`, waiting for it; lines of other words stay for later calls.
    // Empty when none came in time or the probe closed its output.
    std::string next(const std::vector<std::string>& words, double seconds = kWaitSeconds) {
        // Each pass first searches the pending lines, oldest first, then reads one chunk and moves
        // every complete line out of buffer_ into pending_ and transcript. Example: with "motion 3
        // 4" pending, next({"button"}) leaves it there and waits, and a later next({"motion"})
        // returns it without reading. A line without a space counts as one word, so "close"
        // matches {"close"}.
        const auto deadline = deadline_after(seconds);
        for (;;) {
            for (auto line = pending_.begin(); line != pending_.end(); ++line) {
                const std::string first = line->substr(0, line->find(' '));
                for (const std::string& word : words) {
                    if (first == word) {
                        const std::string found = *line;
                        pending_.erase(line);
                        return found;
                    }
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0 || fd_ < 0)
                return std::string();
            pollfd readable = {fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the deadline is checked
            // again.
            if (poll(&readable, 1, static_cast<int>(left)) <= 0)
                continue;
            char chunk[4096];
            const ssize_t count = read(fd_, chunk, sizeof chunk);
            // End of file or a read error returns empty, even if unmatched lines are still
            // pending.
            if (count <= 0)
                return std::string();
            buffer_.append(chunk, static_cast<size_t>(count));
            for (size_t end = buffer_.find('\n'); end != std::string::npos;
                 end = buffer_.find('\n')) {
                pending_.push_back(buffer_.substr(0, end));
                transcript += pending_.back() + "\n";
                buffer_.erase(0, end + 1);
            }
        }
    }

    // The exit status, or -1 when it did not exit in time or died by a signal.
    int wait_exit(double seconds = kWaitSeconds) {
        // Polls with WNOHANG every 20 ms. Once the child is reaped, pid_ becomes -1 so the
        // destructor leaves it alone.
        const auto deadline = deadline_after(seconds);
        while (pid_ > 0 && Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Every line read so far, for failure messages.
    std::string transcript;

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;              // a line not yet complete
    std::list<std::string> pending_;  // complete lines not yet returned
};

// Polls until `done` holds; false when it did not in time.
bool wait_until(const std::function<bool()>& done) {
    // Checks every 50 ms until kWaitSeconds have passed; `done` runs at least once.
    const auto deadline = deadline_after(kWaitSeconds);
    while (Clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Polls the tree until `done` holds for the probe's window; the last state
// seen lands in `info` either way.
bool wait_for_window(const SwayServer& server, WindowInfo* info,
                     const std::function<bool(const WindowInfo&)>& done) {
    return wait_until([&] { return server.find_window("wayland-probe", info) && done(*info); });
}

std::string describe(const WindowInfo& window) {
    std::ostringstream text;
    text << "app_id=" << window.app_id << " title=" << window.title << " shell=" << window.shell
         << " border=" << window.border << " visible=" << window.visible
         << " in_scratchpad=" << window.in_scratchpad << " at " << window.x << "," << window.y
         << " " << window.width << "x" << window.height;
    return text.str();
}

// Reads "WORD A B" into the two numbers.
bool two_numbers(const std::string& line, double* a, double* b) {
    // The first word is read and discarded, so "motion 123.75 45.5" gives 123.75 and 45.5. A
    // missing or non-numeric value makes the result false.
    std::istringstream words(line);
    std::string word;
    return static_cast<bool>(words >> word >> *a >> *b);
}

// A compositor, virtual devices made before the window maps (so that every
// event reaches it), and the probe window with its place in the tree.
class ProbeSession {
public:
    // The output is sized so that its layout stays 1280x1024 logical at any scale, for example
    // 2560x2048 pixels at scale 2. The devices are made before the probe starts. Each pass then
    // waits up to 0.1 s for a "drawn W H" line and keeps the latest size. The session counts as
    // mapped only once the tree's content size equals that buffer size.
    ProbeSession(int scale, const std::string& title, const std::string& colour,
                 const std::string& size)
        : server(1280 * scale, 1024 * scale, scale) {
        // When the server did not start, input and probe stay null; callers check problem() before
        // touching them.
        if (!server.ready())
            return;
        input = std::make_unique<VirtualInput>(server.runtime_dir, server.wayland_display);
        std::vector<std::string> arguments = {title, colour};
        if (!size.empty())
            arguments.push_back(size);
        probe = std::make_unique<Probe>(server, arguments);
        // Sway may configure a new size after the first buffer: wait until the
        // tree shows the size last drawn.
        const auto deadline = deadline_after(kWaitSeconds);
        while (!mapped && Clock::now() < deadline) {
            double width = 0;
            double height = 0;
            // A pass without a "drawn" line still checks the tree against the last known buffer
            // size.
            if (two_numbers(probe->next({"drawn"}, 0.1), &width, &height)) {
                buffer_width = static_cast<int>(width);
                buffer_height = static_cast<int>(height);
            }
            mapped = buffer_width > 0 && server.find_window("wayland-probe", &window) &&
                     window.width == buffer_width && window.height == buffer_height;
        }
    }

    // Waits for the keyboard focus and the modifier state that comes with it.
    bool focus_keyboard() {
        // Both lines must arrive; an empty string means one of them timed out.
        return probe->next({"keyboard_enter"}) != "" && probe->next({"modifiers"}) != "";
    }

    // Why the session is not usable, or empty.
    std::string problem() const {
        // Checked in order of dependency, so the first failure is reported rather than one of its
        // consequences.
        if (!server.ready())
            return "sway did not start:\n" + server.log();
        if (!input || !input->ready())
            return "no virtual input devices";
        if (!mapped)
            return "probe window not mapped at its buffer size " + std::to_string(buffer_width) +
                   "x" + std::to_string(buffer_height) + "; last seen " + describe(window) +
                   "\nprobe said:\n" + (probe ? probe->transcript : std::string());
        return std::string();
    }

    SwayServer server;
    std::unique_ptr<VirtualInput> input;
    std::unique_ptr<Probe> probe;
    WindowInfo window;
    int buffer_width = 0;
    int buffer_height = 0;
    bool mapped = false;
};

// The window in the tree, tiled (taking the size sway gives it) and floating
// (a fixed size, which sway floats).
//
// NOTE: sway draws no decoration on a floating window whose client did not
// ask for server-side decorations (xdg-decoration): its border is "csd".
struct TreeCase {
    // Also the suffix of the test's name.
    const char* name;
    const char* size;  // the probe's fixed size, or "" to tile
    const char* border;
    int width;  // expected content size, or 0 for "what sway configured"
    int height;
};

// GoogleTest prints the parameter through this overload, here only by its name.
void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(WindowTree, ReportsProbeWindow) {
    const TreeCase& c = GetParam();
    ProbeSession session(1, "Probe title", "336699", c.size);
    ASSERT_EQ(session.problem(), "");
    const WindowInfo& window = session.window;
    EXPECT_EQ(window.app_id, "wayland-probe");
    EXPECT_EQ(window.title, "Probe title");
    EXPECT_EQ(window.shell, "xdg_shell");
    EXPECT_EQ(window.border, c.border);
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(window.in_scratchpad);
    // A fixed size must match both sway's report and the probe's last drawn buffer.
    if (c.width > 0) {
        EXPECT_EQ(window.width, c.width) << describe(window);
        EXPECT_EQ(window.height, c.height) << describe(window);
        EXPECT_EQ(session.buffer_width, c.width);
        EXPECT_EQ(session.buffer_height, c.height);
    } else {
        // Tiled alone on the output: nearly all of it, below a title bar.
        EXPECT_GT(window.width, 1280 - 10) << describe(window);
        EXPECT_GT(window.height, 1024 - 60) << describe(window);
        EXPECT_GT(window.y, 0) << describe(window);
    }
    // In either case the content must lie inside the 1280x1024 layout.
    EXPECT_GE(window.x, 0) << describe(window);
    EXPECT_LE(window.x + window.width, 1280) << describe(window);
    EXPECT_LE(window.y + window.height, 1024) << describe(window);
}

// The last argument names each instance after its case, for example
// Harness/WindowTree.ReportsProbeWindow/Floating.
INSTANTIATE_TEST_SUITE_P(Harness, WindowTree,
                         ::testing::Values(TreeCase{"Tiled", "", "normal", 0, 0},
                                           TreeCase{"Floating", "320x200", "csd", 320, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// The probe's colour at the window's place in a capture, with the ring of
// one logical pixel around it in other colours.
struct CaptureCase {
    const char* name;
    int scale;
    const char* size;
};

void PrintTo(const CaptureCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowCapture : public ::testing::TestWithParam<CaptureCase> {};

// The capture covers the content rectangle grown by one logical pixel on every side, and the image
// comes back in physical pixels. A 200x150 window at scale 2 gives a 404x304 image with a ring 2
// pixels thick. Every pixel inside the ring must have the probe's colour and no pixel in the ring
// may have it, so the reported rectangle is neither too large nor too small.
TEST_P(WindowCapture, ShowsBufferColourAtWindowRect) {
    const CaptureCase& c = GetParam();
    const int scale = c.scale;
    constexpr std::uint32_t kColour = 0x20C040;
    ProbeSession session(scale, "Capture", "20C040", c.size);
    ASSERT_EQ(session.problem(), "");
    const WindowInfo& window = session.window;
    // Keep sway's cursor out of the picture.
    session.input->move_to(0, 0);

    RgbImage image;
    ASSERT_TRUE(test_support::capture(session.server, &image, window.x - 1, window.y - 1,
                                      window.width + 2, window.height + 2));
    ASSERT_EQ(image.width, (window.width + 2) * scale);
    ASSERT_EQ(image.height, (window.height + 2) * scale);
    int inside_wrong = 0;
    int ring_colour = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The ring is `scale` pixels thick because one logical pixel spans that many physical
            // ones.
            const bool inside =
                x >= scale && y >= scale && x < image.width - scale && y < image.height - scale;
            const bool is_colour = image.at(x, y) == kColour;
            if (inside && !is_colour)
                ++inside_wrong;
            if (!inside && is_colour)
                ++ring_colour;
        }
    }
    EXPECT_EQ(inside_wrong, 0) << "pixels of the window not 0x20C040; top left is 0x" << std::hex
                               << image.at(scale, scale) << " " << describe(window);
    EXPECT_EQ(ring_colour, 0) << "pixels around the window in its colour: the rect is too small "
                              << describe(window);

    RgbImage whole;
    // Without a rectangle the capture covers the whole output, in physical pixels.
    ASSERT_TRUE(test_support::capture(session.server, &whole));
    EXPECT_EQ(whole.width, 1280 * scale);
    EXPECT_EQ(whole.height, 1024 * scale);
}

INSTANTIATE_TEST_SUITE_P(Harness, WindowCapture,
                         ::testing::Values(CaptureCase{"FloatingScale1", 1, "200x150"},
                                           CaptureCase{"FloatingScale2", 2, "200x150"},
                                           CaptureCase{"TiledScale1", 1, ""},
                                           CaptureCase{"TiledScale2", 2, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading sway's tree without a compositor: where windows hide in it, how
// the content rectangle is worked out, and what is not a tree.
struct TreeTextCase {
    const char* name;
    const char* json;
    bool found;
    WindowInfo expected;
};

// Builds the expected results of the parser cases; app_id and shell are the same in all of them.
WindowInfo window_info(const char* title, const char* border, bool visible, bool scratchpad, int x,
                       int y, int width, int height) {
    WindowInfo info;
    info.app_id = "wayland-probe";
    info.title = title;
    info.shell = "xdg_shell";
    info.border = border;
    info.visible = visible;
    info.in_scratchpad = scratchpad;
    info.x = x;
    info.y = y;
    info.width = width;
    info.height = height;
    return info;
}

void PrintTo(const TreeTextCase& c, std::ostream* out) {
    *out << c.name;
}

class TreeText : public ::testing::TestWithParam<TreeTextCase> {};

TEST_P(TreeText, FindsWindow) {
    const TreeTextCase& c = GetParam();
    WindowInfo found;
    // On failure, describe shows what the parser filled in.
    ASSERT_EQ(test_support::find_window_in_tree(c.json, "wayland-probe", &found), c.found)
        << describe(found);
    if (!c.found)
        return;
    EXPECT_EQ(found.app_id, c.expected.app_id);
    EXPECT_EQ(found.title, c.expected.title);
    EXPECT_EQ(found.shell, c.expected.shell);
    EXPECT_EQ(found.border, c.expected.border);
    EXPECT_EQ(found.visible, c.expected.visible);
    EXPECT_EQ(found.in_scratchpad, c.expected.in_scratchpad);
    EXPECT_EQ(found.x, c.expected.x);
    EXPECT_EQ(found.y, c.expected.y);
    EXPECT_EQ(found.width, c.expected.width);
    EXPECT_EQ(found.height, c.expected.height);
}

// The content rectangle is the node's rect shifted by window_rect's offset, with window_rect's
// size. In Tiled that is 640 + 2 = 642 and 0 + 25 = 25 at 636x997; in Scratchpad it is 10 + 2 = 12
// and 20 + 25 = 45 at 26x13, with in_scratchpad expected for a window under the workspace named
// "__i3_scratch". FloatingWithEscapedTitle needs its escapes, a surrogate pair among them, turned
// into UTF-8, and needs fields of every JSON kind skipped. The last five cases must all be
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Harness, TreeText,
    ::testing::Values(
        TreeTextCase{"Tiled",
                     R"({"type":"root","nodes":[{"type":"output","nodes":[{"type":"workspace",
                        "name":"1","nodes":[{"app_id":"other","name":"x","rect":{"x":0,"y":0,
                        "width":5,"height":5},"window_rect":{"x":0,"y":0,"width":5,"height":5}},
                        {"app_id":"wayland-probe","name":"T","shell":"xdg_shell",
                        "border":"normal","visible":true,"rect":{"x":640,"y":0,"width":640,
                        "height":1024},"window_rect":{"x":2,"y":25,"width":636,"height":997}}],
                        "floating_nodes":[]}]}]})",
                     true, window_info("T", "normal", true, false, 642, 25, 636, 997)},
        TreeTextCase{"FloatingWithEscapedTitle",
                     R"({"type":"root","nodes":[{"type":"workspace","name":"1","nodes":[],
                        "floating_nodes":[{"app_id":"wayland-probe",
                        "name":"a \"q\" \\ \u00e9\ud83d\ude00","shell":"xdg_shell",
                        "border":"csd","visible":true,"rect":{"x":480,"y":412,"width":320,
                        "height":200},"window_rect":{"x":0,"y":0,"width":320,"height":200},
                        "marks":[],"percent":null,"focused":false,"pid":-12,"scale":1.5e0}]}]})",
                     true,
                     window_info("a \"q\" \\ \xc3\xa9\xf0\x9f\x98\x80", "csd", true, false, 480,
                                 412, 320, 200)},
        TreeTextCase{"Scratchpad",
                     R"({"type":"root","nodes":[{"type":"output","name":"__i3","nodes":[
                        {"type":"workspace","name":"__i3_scratch","nodes":[],"floating_nodes":[
                        {"app_id":"wayland-probe","name":"S","shell":"xdg_shell",
                        "border":"normal","visible":false,"rect":{"x":10,"y":20,"width":30,
                        "height":40},"window_rect":{"x":2,"y":25,"width":26,"height":13}}]}]}]})",
                     true, window_info("S", "normal", false, true, 12, 45, 26, 13)},
        TreeTextCase{"Absent", R"({"type":"root","nodes":[{"app_id":"other","nodes":[]}]})", false,
                     WindowInfo{}},
        TreeTextCase{"Truncated", R"({"type":"root","nodes":[{"app_id":"wayland-probe")", false,
                     WindowInfo{}},
        TreeTextCase{"TrailingText", R"({"type":"root"} x)", false, WindowInfo{}},
        TreeTextCase{"LoneLowSurrogate", R"({"nodes":[{"app_id":"wayland-probe","name":"\udc00",
                        "rect":{},"window_rect":{}}]})",
                     false, WindowInfo{}},
        TreeTextCase{"Empty", "", false, WindowInfo{}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading grim's binary PPM.
struct PpmCase {
    const char* name;
    // A std::string, so the data may hold NUL bytes.
    std::string data;
    bool valid;
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};

void PrintTo(const PpmCase& c, std::ostream* out) {
    *out << c.name;
}

class PpmText : public ::testing::TestWithParam<PpmCase> {};

TEST_P(PpmText, Parses) {
    const PpmCase& c = GetParam();
    RgbImage image;
    ASSERT_EQ(test_support::parse_ppm(c.data, &image), c.valid);
    if (!c.valid)
        return;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels, c.pixels);
}

// The first two cases pass explicit lengths because their pixel bytes include zeros, where the
// const char* constructor would stop: 11 header bytes plus 6 pixel bytes make 17, and 18 plus 6
// make 24. Pixels are packed as 0xRRGGBB, so the bytes 01 02 03 give 0x010203. Truncated lacks 2
// of the 6 pixel bytes it needs, and 16-bit samples, the ASCII P3 format and a zero width must all
// be refused.
INSTANTIATE_TEST_SUITE_P(
    Harness, PpmText,
    ::testing::Values(
        PpmCase{"TwoByOne",
                std::string("P6\n2 1\n255\n\x01\x02\x03\xff\x80\x00", 17),
                true,
                2,
                1,
                {0x010203, 0xFF8000}},
        PpmCase{"Comment",
                std::string("P6 # grim\n1 2 255 \x0a\x0b\x0c\x00\x00\xfe", 24),
                true,
                1,
                2,
                {0x0A0B0C, 0x0000FE}},
        PpmCase{"Truncated", std::string("P6\n2 1\n255\n\x01\x02\x03\xff"), false, 0, 0, {}},
        PpmCase{
            "SixteenBit", std::string("P6\n1 1\n65535\n\x01\x02\x03\x04\x05\x06"), false, 0, 0, {}},
        PpmCase{"Ascii", std::string("P3\n1 1\n255\n1 2 3\n"), false, 0, 0, {}},
        PpmCase{"ZeroWidth", std::string("P6\n0 1\n255\n"), false, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Input to a floating 400x300 window, on an output of scale 1 and of scale 2
// (where the layout keeps its logical size and the pixels double).
class WindowInput : public ::testing::TestWithParam<int> {
protected:
    // Each test gets a fresh compositor, fresh devices and a fresh probe; GetParam() is the output
    // scale.
    WindowInput() : session(GetParam(), "Input", "884422", "400x300") {}
    ProbeSession session;
};

// Motions to points of the window arrive in surface coordinates, fractions
// included.
TEST_P(WindowInput, MotionArrivesAtSurfaceCoordinates) {
    ASSERT_EQ(session.problem(), "");
    struct Point {
        double x, y;
    };
    // Every fraction here is a multiple of 1/256, which move_to keeps exactly, so EXPECT_EQ on
    // doubles is meaningful. 399 and 299 are the last pixel of the 400x300 surface.
    const Point points[] = {{10, 20}, {0.5, 0.25}, {399, 299}, {123.75, 45.5}};
    for (const Point& point : points) {
        session.input->move_to(session.window.x + point.x, session.window.y + point.y);
        double x = -1;
        double y = -1;
        // The first move into the window may arrive as an enter event rather than as motion, so
        // either line is accepted.
        const std::string line = session.probe->next({"enter", "motion"});
        EXPECT_TRUE(two_numbers(line, &x, &y)) << session.probe->transcript;
        EXPECT_EQ(x, point.x) << line;
        EXPECT_EQ(y, point.y) << line;
    }
}

TEST_P(WindowInput, ButtonsArrivePressedAndReleased) {
    ASSERT_EQ(session.problem(), "");
    session.input->move_to(session.window.x + 50, session.window.y + 50);
    struct Case {
        int button;
        const char* pressed;
        const char* released;
    };
    // Each line is "button CODE STATE" with the evdev code that button() sends, listed here in the
    // order left, right, middle.
    const Case cases[] = {{1, "button 272 1", "button 272 0"},
                          {3, "button 273 1", "button 273 0"},
                          {2, "button 274 1", "button 274 0"}};
    for (const Case& c : cases) {
        session.input->button(c.button, true);
        EXPECT_EQ(session.probe->next({"button"}), c.pressed) << session.probe->transcript;
        session.input->button(c.button, false);
        EXPECT_EQ(session.probe->next({"button"}), c.released) << session.probe->transcript;
    }
}

TEST_P(WindowInput, WheelNotchesArriveAsDiscreteSteps) {
    ASSERT_EQ(session.problem(), "");
    session.input->move_to(session.window.x + 50, session.window.y + 50);
    struct Case {
        int notches;
        const char* discrete;
        const char* axis;
    };
    // Away from the user scrolls up: negative values on the vertical axis 0.
    const Case cases[] = {{1, "axis_discrete 0 -1", "axis 0 -15"},
                          {-1, "axis_discrete 0 1", "axis 0 15"},
                          {3, "axis_discrete 0 -3", "axis 0 -45"}};
    for (const Case& c : cases) {
        session.input->wheel(c.notches);
        EXPECT_EQ(session.probe->next({"axis_discrete"}), c.discrete) << session.probe->transcript;
        EXPECT_EQ(session.probe->next({"axis"}), c.axis) << session.probe->transcript;
    }
}

// Each key arrives with its evdev code; modifier keys also change the
// modifier state the client sees (Shift is bit 0, Control bit 2).
TEST_P(WindowInput, KeysArriveWithEvdevCodes) {
    ASSERT_EQ(session.problem(), "");
    ASSERT_TRUE(session.focus_keyboard()) << session.probe->transcript;
    struct Case {
        const char* keysym;
        const char* pressed;
        const char* modifiers_pressed;  // or "" when the key is no modifier
    };
    // The expected codes are the xkb keycodes less 8. For "plus", key() sends the key found at
    // level 1 without pressing Shift, so no modifiers line is expected; KP_Add comes from a key of
    // its own.
    const Case cases[] = {
        {"Escape", "key 1 1", ""},
        {"s", "key 31 1", ""},
        {"Left", "key 105 1", ""},
        {"Prior", "key 104 1", ""},
        {"F1", "key 59 1", ""},
        {"KP_Add", "key 78 1", ""},
        {"plus", "key 13 1", ""},
        {"Return", "key 28 1", ""},
        {"Shift_L", "key 42 1", "modifiers 1 0 0 0"},
        {"Control_L", "key 29 1", "modifiers 4 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        ASSERT_TRUE(session.input->key(c.keysym, true));
        EXPECT_EQ(session.probe->next({"key"}), c.pressed) << session.probe->transcript;
        // Only the modifier keys change the depressed mask; the other three fields stay 0.
        if (*c.modifiers_pressed != '\0') {
            EXPECT_EQ(session.probe->next({"modifiers"}), c.modifiers_pressed);
        }
        ASSERT_TRUE(session.input->key(c.keysym, false));
        std::string released = c.pressed;
        // The release line differs only in its last character: "key 1 1" becomes "key 1 0".
        released.back() = '0';
        EXPECT_EQ(session.probe->next({"key"}), released) << session.probe->transcript;
        if (*c.modifiers_pressed != '\0') {
            EXPECT_EQ(session.probe->next({"modifiers"}), "modifiers 0 0 0 0");
        }
    }
    // An unknown name and an empty one both fail before anything is sent.
    EXPECT_FALSE(session.input->key("NoSuchKeysym", true));
    EXPECT_FALSE(session.input->key("", true));
}

TEST_P(WindowInput, ShiftHeldReachesLetterKey) {
    ASSERT_EQ(session.problem(), "");
    ASSERT_TRUE(session.focus_keyboard()) << session.probe->transcript;
    ASSERT_TRUE(session.input->key("Shift_L", true));
    ASSERT_TRUE(session.input->key("s", true));
    ASSERT_TRUE(session.input->key("s", false));
    ASSERT_TRUE(session.input->key("Shift_L", false));
    // Asking for both words returns lines in the order they arrived. Each Shift modifiers change
    // follows its key event, and the s key changes no modifiers.
    const char* expected[] = {"key 42 1", "modifiers 1 0 0 0", "key 31 1",
                              "key 31 0", "key 42 0",          "modifiers 0 0 0 0"};
    for (const char* line : expected)
        EXPECT_EQ(session.probe->next({"key", "modifiers"}), line) << session.probe->transcript;
}

TEST_P(WindowInput, KillClosesProbeCleanly) {
    ASSERT_EQ(session.problem(), "");
    // After the kill, the probe must write "close", exit with status 0, and its window must then
    // leave the tree.
    ASSERT_TRUE(session.server.command("[app_id=wayland-probe] kill"));
    EXPECT_EQ(session.probe->next({"close"}), "close") << session.probe->transcript;
    EXPECT_EQ(session.probe->wait_exit(), 0);
    WindowInfo gone;
    // gone keeps the last window seen, for the failure message.
    EXPECT_TRUE(wait_until([&] { return !session.server.find_window("wayland-probe", &gone); }))
        << "window still in the tree: " << describe(gone);
}

TEST_P(WindowInput, ScratchpadHidesWindow) {
    ASSERT_EQ(session.problem(), "");
    ASSERT_TRUE(session.server.command("[app_id=wayland-probe] move scratchpad"));
    WindowInfo window;
    // The window must both be hidden and be reported as in the scratchpad.
    EXPECT_TRUE(wait_for_window(session.server, &window, [](const WindowInfo& found) {
        return !found.visible && found.in_scratchpad;
    })) << describe(window);
}

// A command sway rejects, in whole or in part, is reported as failed.
TEST_P(WindowInput, RejectedCommandsFail) {
    ASSERT_EQ(session.problem(), "");
    // The first part of the third command is valid on its own, as the last check shows, yet the
    // whole command must fail because one part was rejected.
    const char* rejected[] = {"no_such_command", "output HEADLESS-1 scale banana",
                              "[app_id=wayland-probe] border pixel 3, no_such_command"};
    for (const char* text : rejected)
        EXPECT_FALSE(session.server.command(text)) << text;
    EXPECT_TRUE(session.server.command("[app_id=wayland-probe] border pixel 3"));
}

// Names the instances Scale1 and Scale2.
INSTANTIATE_TEST_SUITE_P(Harness, WindowInput, ::testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
