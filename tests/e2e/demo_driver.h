#pragma once

// Runs the real ik-demo binary as a child process and works it from outside,
// through the X server: finds its window, reads pixels back, and sends input
// with the test extension.

#include "desktop.h"
#include "scene.h"
#include "tests/support/x_server.h"

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

class Demo : public Desktop {
public:
    Demo();
    ~Demo() override;
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Starts the program and waits for its window to be shown.
    void start() override;
    bool running() override;
    // Waits for the program to end; false on timeout. The exit status is in
    // exit_code (or -signal).
    bool wait_exit(double seconds) override;
    std::string read_stdout() const override;
    std::string read_stderr() const override;
    // User plus system CPU seconds of the program so far.
    double cpu_seconds() const;

    Image capture() override;
    // The whole screen, with (x, y) in root coordinates: what shows of a
    // window that lies partly off the screen.
    Image capture_screen();
    // Captures until the predicate holds or the time is up; the last capture
    // stays in `last`.
    bool wait_for(const std::function<bool(const Image&)>& predicate, double seconds,
                  bool whole_screen = false);
    using Desktop::tap;

    void move(int client_x, int client_y) override;
    void button(int number, bool press) override;
    void key(const char* keysym_name, bool press) override;
    // setxkbmap on the display, back to "us" when this desktop goes; not
    // under Wine, whose own guess of the layout makes the virtual keys.
    bool use_layout(const char* layout) override;
    // The server's auto-repeat controls (XKB).
    bool repeat_timing(int* delay_ms, double* rate) override;
    void send_close_request() override;
    // Iconifies the window (bare Xvfb: unmaps it).
    bool hide() override;
    // A keyboard grab on the root window by the driver's own connection;
    // given back, the focus returns to the window. Not under Wine, whose
    // windows X cannot take the keyboard from in that way.
    bool take_keyboard(bool away) override;
    double scale() const override;
    // The program built for this machine: on an Xvfb of its own whose
    // Xft.dpi is 96 times the scale. Under Wine: on this display, with
    // Wine's DPI set to 96 times the scale until the desktop is deleted; null
    // where the screen is smaller than 1200 x 900 at that scale.
    std::unique_ptr<Desktop> at_scale(int scale) override;
    // Asks the window manager to close the window, as its close button does;
    // it then sends the close request itself.
    void close_through_window_manager();
    void resize(int width, int height);
    // Places the client area's top-left corner at (x, y) on the root.
    void move_window(int x, int y);
    void iconify();
    void restore();
    // Asks the window manager to maximise the window, or to undo it.
    void maximize(bool on);
    // The client area's size as the server holds it.
    void client_size(int* width, int* height);
    // Waits until the server has handled our requests, then lets the program
    // run for a while to take them in.
    void settle(double seconds) override;

    Display* display = nullptr;
    // The window that carries the title and takes the window manager's
    // messages, and the one that shows the client area (often the same).
    Window window = 0;
    Window client = 0;
    pid_t pid = -1;
    std::string stdout_path;
    std::string stderr_path;

private:
    // On the display of that name (the environment's when empty), at that
    // scale (the environment's when 0).
    Demo(const std::string& display_name, double scale);
    Window find_window();
    Window find_client_area(Window top);
    void set_wm_state(long state);
    void send_to_window_manager(const char* message, long l0, long l1, long l2, long l3);

    // An X server of this desktop's own, stopped after the display closes.
    std::unique_ptr<test_support::XServer> own_server_;
    // Given to the program on top of the test's environment.
    std::vector<std::string> environment_;
    double scale_ = 0;
    // Wine's DPI to set back when this desktop goes; 0 when it was not changed.
    int wine_dpi_to_restore_ = 0;
    // Whether the display's layout was changed and is to be set back.
    bool layout_changed_ = false;
};

// A shown window titled as the program's window, searched the given number of
// levels below the parent; 0 when there is none.
Window find_titled_window(Display* display, Window parent, int depth);

// The close request a window's close button makes, sent to that window.
void send_close_request(Display* display, Window window);

// Whether an EWMH window manager runs on the display. With one, the demo's
// window sits inside the manager's frame, and iconifying, maximising and the
// close button are the manager's work.
bool window_manager_running(Display* display);

// A virtual X server of its own for one test.
using test_support::XServer;

// Runs the program with the given environment changes to completion (with a
// time limit) and returns its exit status, filling the outputs.
int run_to_exit(const std::vector<std::string>& unset, const std::vector<std::string>& set,
                double seconds, std::string* out, std::string* err);

// A command started with the given environment changes, its outputs to files
// of its own; killed at the end if it still runs.
class Process {
public:
    Process(const std::vector<std::string>& words, const std::vector<std::string>& unset,
            const std::vector<std::string>& set);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool running();
    // The exit status (or -signal) once it ends; -2000 when it was killed
    // after the given time.
    int wait(double seconds);
    std::string read_stdout() const;
    std::string read_stderr() const;

private:
    std::string out_path_;
    std::string err_path_;
    pid_t pid_ = -1;
    int code_ = -1000;
};

// The words that start the program under test: IK_DEMO_COMMAND's, or this
// build's own ik-demo.
std::vector<std::string> demo_command();
// Whether IK_DEMO_COMMAND names another build of the program to run.
bool runs_another_build();
// Whether the program under test is a Windows build run by Wine, whose
// windows minimise and take the keyboard the Windows way.
bool runs_under_wine();

}  // namespace e2e
