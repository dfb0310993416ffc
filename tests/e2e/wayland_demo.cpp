#include "wayland_demo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "demo_driver.h"
#include "tests/support/wayland/capture.h"

namespace e2e {
namespace {

constexpr const char* app_id = "ik-demo";

// A window of another program, for taking the focus: the harness's probe
// window, which floats at a size of its own.
std::vector<std::string> other_window_command() {
    return {WAYLAND_PROBE_PATH, "another window", "204080", "300x200"};
}

}  // namespace

namespace {

// Writes a cursor theme whose arrow is one transparent pixel, as an Xcursor
// file: sway draws the cursor the program sets into its screenshots, and a
// visible arrow would cover the goal being dragged under it.
void write_invisible_cursor_theme(const std::string& icons) {
    const std::string cursors = icons + "/default/cursors";
    for (const std::string& dir : {icons, icons + "/default", cursors})
        mkdir(dir.c_str(), 0755);
    const std::uint32_t image_type = 0xfffd0002, nominal = 24;
    const std::uint32_t words[] = {
        0x72756358, 16,         0x10000, 1,     // "Xcur", header size, version, one entry
        image_type, nominal,    28,             // the entry: type, size, where the image is
        36,         image_type, nominal, 1,     // image header: size, type, size, version
        1,          1,          0,       0, 0,  // width, height, hot spot, delay
        0x00000000,                             // one pixel, transparent
    };
    std::ofstream file(cursors + "/left_ptr", std::ios::binary);
    file.write(reinterpret_cast<const char*>(words), sizeof words);
}

// Writes a cursor theme whose arrow is a solid square at each of the nominal
// sizes 24, 48 and 96, as many pixels wide as the size, in a colour of its
// own (square_cursor_colour).
void write_square_cursor_theme(const std::string& icons) {
    const std::string cursors = icons + "/default/cursors";
    for (const std::string& dir : {icons, icons + "/default", cursors})
        mkdir(dir.c_str(), 0755);
    const std::uint32_t image_type = 0xfffd0002;
    const std::uint32_t sizes[] = {24, 48, 96};
    std::vector<std::uint32_t> words = {0x72756358, 16, 0x10000, 3};
    std::uint32_t position = 16 + 3 * 12;
    for (std::uint32_t size : sizes) {
        words.insert(words.end(), {image_type, size, position});
        position += 36 + size * size * 4;
    }
    for (std::uint32_t size : sizes) {
        // Header size, type, size, version, width, height, hot spot, delay.
        words.insert(words.end(), {36, image_type, size, 1, size, size, 0, 0, 0});
        words.insert(words.end(), static_cast<std::size_t>(size) * size,
                     0xFF000000 | square_cursor_colour(static_cast<int>(size)));
    }
    std::ofstream file(cursors + "/left_ptr", std::ios::binary);
    file.write(reinterpret_cast<const char*>(words.data()),
               static_cast<std::streamsize>(words.size() * sizeof(std::uint32_t)));
}

}  // namespace

// The demo's window floats at its own size, as on a stacking desktop, rather
// than tiling the screen.
WaylandDemo::WaylandDemo(int scale)
    : server(1280 * scale, 960 * scale, scale, "for_window [app_id=\"ik-demo\"] floating enable"),
      scale_(scale) {
    if (!server.ready())
        throw std::runtime_error("headless sway did not start: " + server.log());
    // The seat's devices must exist before the window maps for it to get
    // their input.
    input_ =
        std::make_unique<test_support::VirtualInput>(server.runtime_dir, server.wayland_display);
    if (!input_->ready())
        throw std::runtime_error("no virtual input devices on sway");
}

std::unique_ptr<Desktop> WaylandDemo::at_scale(int scale) {
    return std::make_unique<WaylandDemo>(scale);
}

WaylandDemo::~WaylandDemo() {
    // The program first, while its compositor still runs.
    program_.reset();
    other_.reset();
    input_.reset();
}

void WaylandDemo::start() {
    const std::string icons = server.runtime_dir + "-icons";
    std::vector<std::string> environment = server.client_environment();
    environment.push_back("XCURSOR_PATH=" + icons);
    if (square_cursor_size_ > 0) {
        write_square_cursor_theme(icons);
        environment.push_back("XCURSOR_SIZE=" + std::to_string(square_cursor_size_));
    } else {
        write_invisible_cursor_theme(icons);
    }
    // No X server in reach: the program must choose Wayland itself.
    program_ = std::make_unique<Process>(
        demo_command(), std::vector<std::string>{"DISPLAY", "XCURSOR_THEME", "XCURSOR_SIZE"},
        environment);
    for (int i = 0; i < 600 && program_->running(); ++i) {
        test_support::WindowInfo info;
        if (server.find_window(app_id, &info) && info.visible && info.width > 1) {
            window_ = info;
            break;
        }
        sleep_for(0.05);
    }
    if (window_.width <= 1)
        throw std::runtime_error("the demo window did not appear; stderr: " + read_stderr());
    // Out of the way of the captures: sway draws the cursor into them.
    input_->move_to(0, 0);
    // The tree has the window's place a moment before the screen shows its
    // buffer there; until then the capture is the desktop's even grey.
    for (int i = 0; i < 200 && program_->running(); ++i) {
        const Image image = capture();
        const auto differs = [&image](std::uint32_t p) { return p != image.pixels.front(); };
        if (!image.pixels.empty() &&
            std::any_of(image.pixels.begin(), image.pixels.end(), differs)) {
            break;
        }
        sleep_for(0.05);
    }
}

bool WaylandDemo::use_layout(const char* layout) {
    return input_->set_layout(layout);
}

bool WaylandDemo::repeat_timing(int* delay_ms, double* rate) {
    int per_second = 0;
    if (!input_->repeat_info(&per_second, delay_ms))
        return false;
    *rate = per_second;
    return true;
}

bool WaylandDemo::running() {
    return program_ != nullptr && program_->running();
}

bool WaylandDemo::wait_exit(double seconds) {
    if (program_ == nullptr)
        return false;
    exit_code = program_->wait(patience(seconds));
    return exit_code != -2000;
}

std::string WaylandDemo::read_stdout() const {
    return program_ != nullptr ? program_->read_stdout() : std::string();
}

std::string WaylandDemo::read_stderr() const {
    return program_ != nullptr ? program_->read_stderr() : std::string();
}

bool WaylandDemo::window(test_support::WindowInfo* info) const {
    return server.find_window(app_id, info);
}

Image WaylandDemo::capture() {
    Image image;
    test_support::WindowInfo info;
    if (!window(&info) || !info.visible)
        return image;
    window_ = info;
    test_support::RgbImage shot;
    if (!test_support::capture(server, &shot, info.x, info.y, info.width, info.height))
        return image;
    image.width = shot.width;
    image.height = shot.height;
    image.pixels = std::move(shot.pixels);
    return image;
}

void WaylandDemo::move(int client_x, int client_y) {
    input_->move_to(window_.x + static_cast<double>(client_x) / scale_,
                    window_.y + static_cast<double>(client_y) / scale_);
}

void WaylandDemo::button(int number, bool press) {
    if (number == 4 || number == 5) {
        if (press)
            input_->wheel(number == 4 ? 1 : -1);
        return;
    }
    input_->button(number, press);
}

void WaylandDemo::key(const char* keysym_name, bool press) {
    if (!input_->key(keysym_name, press))
        throw std::runtime_error(std::string("no key gives ") + keysym_name);
}

void WaylandDemo::send_close_request() {
    server.command("[app_id=\"ik-demo\"] kill");
}

bool WaylandDemo::hide() {
    return server.command("[app_id=\"ik-demo\"] move scratchpad");
}

bool WaylandDemo::take_keyboard(bool away) {
    if (away) {
        other_ = std::make_unique<Process>(other_window_command(), std::vector<std::string>{},
                                           server.client_environment());
        for (int i = 0; i < 200; ++i) {
            test_support::WindowInfo info;
            if (server.find_window("wayland-probe", &info) && info.visible)
                return true;
            sleep_for(0.05);
        }
        return false;
    }
    other_.reset();
    return server.command("[app_id=\"ik-demo\"] focus");
}

void WaylandDemo::settle(double seconds) {
    sleep_for(seconds);
}

WestonDemo::WestonDemo() {
    char base[] = "/tmp/ik-weston-XXXXXX";
    if (mkdtemp(base) == nullptr)
        return;
    dir_ = base;
    chmod(dir_.c_str(), 0700);
    // No panel over the top of the screen, where the window's title bar goes.
    std::ofstream(dir_ + "/weston.ini") << "[core]\nidle-time=0\n[shell]\npanel-position=none\n";
    pid_ = fork();
    if (pid_ == 0) {
        setpgid(0, 0);
        const int log_fd = open((dir_ + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log_fd >= 0) {
            dup2(log_fd, 1);
            dup2(log_fd, 2);
        }
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        const std::string config = "--config=" + dir_ + "/weston.ini";
        execlp("weston", "weston", "--backend=headless-backend.so", "--use-gl",
               "--socket=wayland-w", "--width=1280", "--height=960", "--debug", config.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        struct stat info;
        if (stat((dir_ + "/wayland-w").c_str(), &info) == 0) {
            // The shell's client starts after the socket.
            sleep_for(1.0);
            ready_ = true;
            return;
        }
        sleep_for(0.05);
    }
}

WestonDemo::~WestonDemo() {
    program_.reset();
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            sleep_for(0.05);
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, WNOHANG);
    }
    if (!dir_.empty())
        test_support::run_program({"rm", "-rf", dir_}, {}, nullptr);
}

std::vector<std::string> WestonDemo::environment() const {
    return {"XDG_RUNTIME_DIR=" + dir_, "WAYLAND_DISPLAY=wayland-w"};
}

void WestonDemo::start() {
    program_ = std::make_unique<Process>(demo_command(), std::vector<std::string>{"DISPLAY"},
                                         environment());
}

bool WestonDemo::running() {
    return program_ != nullptr && program_->running();
}

std::string WestonDemo::read_stderr() const {
    return program_ != nullptr ? program_->read_stderr() : std::string();
}

std::string WestonDemo::log() const {
    std::ifstream file(dir_ + "/log");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Image WestonDemo::screenshot() {
    Image image;
    const std::string shots = dir_ + "/shots";
    test_support::run_program({"rm", "-rf", shots}, {}, nullptr);
    mkdir(shots.c_str(), 0700);
    // The screenshooter writes wayland-screenshot-<time>.png where it runs.
    std::vector<std::string> variables = environment();
    if (test_support::run_program({"sh", "-c", "cd \"$0\" && weston-screenshooter", shots},
                                  variables, nullptr) != 0) {
        return image;
    }
    std::string ppm;
    if (test_support::run_program(
            {"sh", "-c", "convert \"$0\"/wayland-screenshot-*.png ppm:-", shots}, {}, &ppm) != 0) {
        return image;
    }
    test_support::RgbImage shot;
    if (!test_support::parse_ppm(ppm, &shot))
        return image;
    image.width = shot.width;
    image.height = shot.height;
    image.pixels = std::move(shot.pixels);
    return image;
}

}  // namespace e2e
