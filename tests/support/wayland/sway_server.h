#pragma once

// A headless sway compositor of a test's own, with its own runtime directory.

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// Runs `argv` with the current environment plus `environment` ("NAME=value",
// replacing variables of the same name), collects its standard output in
// `output` (binary safe) when given, and returns its exit status: -1 when it
// could not be started, was killed by a signal or took longer than
// `timeout_seconds` (it is then killed).
int run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                std::string* output, double timeout_seconds = 20.0);

// A window of the tree, as sway reports it. x, y, width and height are the
// content area (what the client draws, without border or title bar) in layout
// logical coordinates.
struct WindowInfo {
    std::string app_id;
    std::string title;
    std::string shell;   // "xdg_shell", or "xwayland"
    std::string border;  // "normal", "pixel", "none" or "csd"
    bool visible = false;
    bool in_scratchpad = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Headless sway with one output, HEADLESS-1, of `width` x `height` pixels at
// integer `scale` (so a layout of width/scale x height/scale), started in the
// constructor and stopped in the destructor, which also removes its files.
// Sway refuses to run as root: as root it runs as nobody (65534), whose
// sockets root clients reach all the same.
class SwayServer {
public:
    // `extra_config` is appended to the generated config, one command a line.
    SwayServer(int width, int height, int scale, const std::string& extra_config = "");
    ~SwayServer();
    SwayServer(const SwayServer&) = delete;
    SwayServer& operator=(const SwayServer&) = delete;

    // True once both sockets exist and sway answers on its IPC socket.
    bool ready() const { return ready_; }

    // What a client needs in its environment to reach this compositor:
    // XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK, as "NAME=value".
    std::vector<std::string> client_environment() const;

    // Runs one sway command (as `swaymsg COMMAND`); true when every part of
    // it succeeded.
    bool command(const std::string& text) const;

    // The output of `swaymsg -t get_tree`; empty on failure.
    std::string tree_json() const;

    // The first window whose app_id is `app_id`, including scratchpad ones;
    // false when there is none (or the tree could not be read).
    bool find_window(const std::string& app_id, WindowInfo* info) const;

    // What sway wrote to its standard output and error so far.
    std::string log() const;

    std::string runtime_dir;      // XDG_RUNTIME_DIR of the compositor
    std::string wayland_display;  // "wayland-N", a socket in runtime_dir
    std::string ipc_socket;       // full path of the IPC socket (SWAYSOCK)

private:
    std::string base_dir_;  // holds runtime_dir, the config and the log
    std::string log_path_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Parses sway's tree (the JSON of `swaymsg -t get_tree`) and returns the
// first window with the given app_id; exposed for tests of the parser.
bool find_window_in_tree(const std::string& tree_json, const std::string& app_id, WindowInfo* info);

}  // namespace test_support
