#pragma once

// Runs the real ik-demo binary as a native Wayland client of a headless sway
// of its own (no X server in reach) and works it from outside: input through
// the compositor's virtual pointer and keyboard, pictures through its
// screenshots, the window's place and state from its tree.

#include <sys/types.h>
#include <cstdint>
#include <memory>

#include <string>
#include <vector>

#include "desktop.h"
#include "tests/support/wayland/sway_server.h"
#include "tests/support/wayland/virtual_input.h"

namespace e2e {

class Process;

// The colour (0xRRGGBB) of the square cursor of a nominal size: 24 blue, 48
// magenta, 96 purple.
inline std::uint32_t square_cursor_colour(int size) {
    return size == 24 ? 0x0080FF : size == 48 ? 0xFF00FF : 0x8000FF;
}

class WaylandDemo : public Desktop {
public:
    // A compositor whose output is 1280 x 960 logical at the given integer
    // scale.
    explicit WaylandDemo(int scale);
    ~WaylandDemo() override;

    void start() override;
    bool running() override;
    bool wait_exit(double seconds) override;
    std::string read_stdout() const override;
    std::string read_stderr() const override;
    Image capture() override;
    void move(int client_x, int client_y) override;
    void button(int number, bool press) override;
    void key(const char* keysym_name, bool press) override;
    // The virtual keyboard's keymap, which sway passes on to the program.
    bool use_layout(const char* layout) override;
    // What sway announces to the seat's clients.
    bool repeat_timing(int* delay_ms, double* rate) override;
    void send_close_request() override;
    // Moves the window to sway's scratchpad, off every workspace.
    bool hide() override;
    // Another client's window takes the focus, and with it the keyboard;
    // given back, the demo's window is focused again.
    bool take_keyboard(bool away) override;
    void settle(double seconds) override;
    double scale() const override { return scale_; }
    // A headless sway of its own at that scale.
    std::unique_ptr<Desktop> at_scale(int scale) override;

    // From the next start: the desktop's cursor theme has an arrow that is
    // a solid square as many pixels wide as its nominal size (24, 48 and
    // 96), each in a colour of its own (square_cursor_colour), with its hot
    // spot at its top-left corner, and the program's environment says
    // XCURSOR_SIZE=`size`.
    void use_square_cursor(int size) { square_cursor_size_ = size; }

    // The window as the compositor holds it; false when it has none.
    bool window(test_support::WindowInfo* info) const;

    test_support::SwayServer server;

private:
    int scale_;
    int square_cursor_size_ = 0;
    std::unique_ptr<test_support::VirtualInput> input_;
    std::unique_ptr<Process> program_;
    std::unique_ptr<Process> other_;
    test_support::WindowInfo window_;
};

// Headless weston (10) drawing with GL, whose desktop shell offers no
// server-side decorations, and the program on it: for pictures of the title
// bar the program draws itself there. Weston's headless backend has no
// input.
class WestonDemo {
public:
    WestonDemo();
    ~WestonDemo();
    WestonDemo(const WestonDemo&) = delete;
    WestonDemo& operator=(const WestonDemo&) = delete;

    bool ready() const { return ready_; }
    void start();
    bool running();
    std::string read_stderr() const;
    // The whole output, through weston's screenshooter.
    Image screenshot();
    std::string log() const;

private:
    std::vector<std::string> environment() const;
    std::string dir_;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::unique_ptr<Process> program_;
};

}  // namespace e2e
