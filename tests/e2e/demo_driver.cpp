#include "demo_driver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef IK_DEMO_PATH
#error "IK_DEMO_PATH must name the ik-demo binary"
#endif

namespace e2e {

namespace {

constexpr const char* kTitle = "Inverse Kinematics - Tovald - 2014";
constexpr double kPi = 3.14159265358979323846;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string temp_file(const char* stem) {
    std::string path = std::string("/tmp/ik-demo-") + stem + "-XXXXXX";
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    close(fd);
    return buffer.data();
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the program wrote; a Windows build writes text with CRLF line ends.
std::string program_text(const std::string& path) {
    std::string text = slurp(path), out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n')
            out += text[i];
    }
    return out;
}

// Child side of a launch: outputs to the files, environment adjusted, exec
// of the words (the program's own command when empty).
[[noreturn]] void exec_demo(const std::string& out, const std::string& err,
                            const std::vector<std::string>& unset,
                            const std::vector<std::string>& set,
                            std::vector<std::string> words = {}) {
    // A test that dies (an X error ends the process) must not leave its demo
    // behind to be found by the next test as the window under test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int out_fd = open(out.c_str(), O_WRONLY | O_TRUNC);
    int err_fd = open(err.c_str(), O_WRONLY | O_TRUNC);
    if (out_fd >= 0)
        dup2(out_fd, 1);
    if (err_fd >= 0)
        dup2(err_fd, 2);
    for (const std::string& name : unset)
        unsetenv(name.c_str());
    for (const std::string& pair : set) {
        std::size_t eq = pair.find('=');
        setenv(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(), 1);
    }
    if (words.empty())
        words = demo_command();
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace

std::vector<std::string> demo_command() {
    // IK_DEMO_COMMAND, words split at spaces, runs another build of the
    // program, such as "wine build/test-windows/app/ik-demo.exe".
    std::vector<std::string> words;
    if (runs_another_build()) {
        std::istringstream split(std::getenv("IK_DEMO_COMMAND"));
        for (std::string word; split >> word;)
            words.push_back(word);
    }
    if (words.empty())
        words.push_back(IK_DEMO_PATH);
    return words;
}

bool runs_another_build() {
    const char* command = std::getenv("IK_DEMO_COMMAND");
    return command != nullptr && command[0] != '\0';
}

namespace {

// Sets the display scaling Wine reports to programs started after it, as
// dots per inch (96 is 100 %); false when Wine did not take it.
bool set_wine_dpi(int dpi) {
    const std::vector<std::string> command = demo_command();
    Process reg({command[0], "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                 "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                {}, {});
    return reg.wait(60.0) == 0;
}

int decode_status(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    return -1000;
}

}  // namespace

Demo::Demo() : Demo("", 0) {}

Demo::Demo(const std::string& display_name, double scale) : scale_(scale) {
    display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (display == nullptr)
        throw std::runtime_error("the tests need an X display");
    if (!display_name.empty())
        environment_.push_back("DISPLAY=" + display_name);
    // Set for the run under a window manager, which must not silently pass as
    // a bare one; a server of the test's own runs none.
    if (display_name.empty() && std::getenv("IK_EXPECT_WINDOW_MANAGER") != nullptr &&
        !window_manager_running(display)) {
        XCloseDisplay(display);
        throw std::runtime_error("no EWMH window manager runs on the display");
    }
    stdout_path = temp_file("out");
    stderr_path = temp_file("err");
}

Demo::~Demo() {
    if (running()) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // Whatever the test left pressed stays pressed for the next one otherwise.
    for (int b = 1; b <= 3; ++b)
        XTestFakeButtonEvent(display, b, False, CurrentTime);
    for (const char* name : {"Shift_L", "s", "Escape"}) {
        KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
        if (code != 0)
            XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    XSync(display, False);
    if (layout_changed_)
        use_layout("us");
    XCloseDisplay(display);
    unlink(stdout_path.c_str());
    unlink(stderr_path.c_str());
    if (wine_dpi_to_restore_ != 0)
        set_wine_dpi(wine_dpi_to_restore_);
}

void Demo::start() {
    pid = fork();
    if (pid == 0)
        exec_demo(stdout_path, stderr_path, {}, environment_);
    Clock::time_point begin = Clock::now();
    while (seconds_since(begin) < 30 && running()) {
        window = find_window();
        if (window != 0)
            break;
        sleep_for(0.05);
    }
    if (window == 0)
        throw std::runtime_error("the demo window did not appear; stderr: " + read_stderr());
    client = find_client_area(window);
    // NOTE: bare Xvfb has no window manager, so nobody gives the new window the
    // keyboard focus; take it for the window ourselves.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// With a reparenting window manager the client is a grandchild of the root.
Window Demo::find_window() {
    return find_titled_window(display, DefaultRootWindow(display), 3);
}

namespace {

int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

Window find_titled_window_below(Display* display, Window parent, int depth) {
    Window root = 0, above = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &above, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name != nullptr) {
            XWindowAttributes attributes;
            if (std::strcmp(name, kTitle) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
        if (found == 0 && depth > 1)
            found = find_titled_window_below(display, children[i], depth - 1);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

}  // namespace

// NOTE: other programs' windows may go while the tree is walked; asking after
// one that has gone is an X error, which must not end the test.
Window find_titled_window(Display* display, Window parent, int depth) {
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler(ignore_x_error);
    const Window found = find_titled_window_below(display, parent, depth);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

// NOTE: Wine draws a window's frame into the X window that carries the title
// and renders OpenGL into a child X window over the client area; the native
// program draws into its one window.
Window Demo::find_client_area(Window top) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = top;
    long best = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &count))
        return top;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable &&
            static_cast<long>(attributes.width) * attributes.height > best) {
            best = static_cast<long>(attributes.width) * attributes.height;
            found = children[i];
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

bool Demo::running() {
    if (pid <= 0 || exit_code != -1000)
        return false;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
        exit_code = decode_status(status);
        return false;
    }
    return true;
}

bool Demo::wait_exit(double seconds) {
    Clock::time_point begin = Clock::now();
    const double bound = patience(seconds);
    while (running()) {
        if (seconds_since(begin) > bound)
            return false;
        sleep_for(0.01);
    }
    return true;
}

std::string Demo::read_stdout() const {
    return program_text(stdout_path);
}

std::string Demo::read_stderr() const {
    return program_text(stderr_path);
}

double Demo::cpu_seconds() const {
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    // Fields after the parenthesised command name; utime and stime are 14 and 15.
    std::size_t close = stat.rfind(')');
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

bool image_failed = false;

int note_image_error(Display*, XErrorEvent*) {
    image_failed = true;
    return 0;
}

// An empty image when the window changed under the read (a window manager
// moving or resizing it gives BadMatch), so that callers simply capture again.
Image read_image(Display* display, Window from, int width, int height) {
    Image image;
    XSync(display, False);
    image_failed = false;
    XErrorHandler previous = XSetErrorHandler(note_image_error);
    XImage* xi = XGetImage(display, from, 0, 0, width, height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image_failed && xi != nullptr) {
        XDestroyImage(xi);
        xi = nullptr;
    }
    if (xi == nullptr)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    // Each channel widened to 8 bits from wherever the visual keeps it, so
    // that a 16-bit screen reads as the same colours as a 24-bit one.
    auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long most = mask >> shift;
        return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255 + most / 2) / most);
    };
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(xi, col, row);
            image.pixels[static_cast<std::size_t>(row) * width + col] =
                channel(p, xi->red_mask) << 16 | channel(p, xi->green_mask) << 8 |
                channel(p, xi->blue_mask);
        }
    }
    XDestroyImage(xi);
    return image;
}

}  // namespace

Image Demo::capture() {
    Image image;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, client, &attributes) || attributes.map_state != IsViewable)
        return image;
    // Only the part on the screen can be read back.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, client, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    int width = std::min(attributes.width, DisplayWidth(display, DefaultScreen(display)) - x);
    int height = std::min(attributes.height, DisplayHeight(display, DefaultScreen(display)) - y);
    if (width < 1 || height < 1)
        return image;
    return read_image(display, client, width, height);
}

Image Demo::capture_screen() {
    return read_image(display, DefaultRootWindow(display),
                      DisplayWidth(display, DefaultScreen(display)),
                      DisplayHeight(display, DefaultScreen(display)));
}

bool Demo::wait_for(const std::function<bool(const Image&)>& predicate, double seconds,
                    bool whole_screen) {
    if (!whole_screen)
        return Desktop::wait_for(predicate, seconds);
    return wait_for_pictures([this] { return capture_screen(); }, predicate, seconds);
}

void Demo::move(int client_x, int client_y) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, client, DefaultRootWindow(display), client_x, client_y, &x, &y,
                          &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void Demo::button(int number, bool press) {
    XTestFakeButtonEvent(display, static_cast<unsigned int>(number), press, CurrentTime);
    XSync(display, False);
}

namespace {

// The key that gives the keysym unshifted, or else shifted, in the first
// group of the server's keyboard map as it is now (Xlib's own copy may
// predate a setxkbmap); 0 for none.
KeyCode keycode_now(Display* display, KeySym keysym) {
    XkbDescPtr keyboard = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (keyboard == nullptr)
        return 0;
    KeyCode found = 0;
    for (int level = 0; level < 2 && found == 0; ++level) {
        for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
            if (XkbKeyNumGroups(keyboard, code) > 0 &&
                level < XkbKeyGroupWidth(keyboard, code, 0) &&
                XkbKeySymEntry(keyboard, code, level, 0) == keysym) {
                found = static_cast<KeyCode>(code);
                break;
            }
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

}  // namespace

void Demo::key(const char* keysym_name, bool press) {
    const KeySym keysym = XStringToKeysym(keysym_name);
    KeyCode code =
        layout_changed_ ? keycode_now(display, keysym) : XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, press, CurrentTime);
    XSync(display, False);
}

bool Demo::use_layout(const char* layout) {
    // NOTE: Wine gives X keys their virtual keys by its own guess of the
    // layout, made as it starts, which takes the German + key for another
    // key: what the rows would test is Wine's guess. Windows itself gives
    // the + and - keys VK_OEM_PLUS and VK_OEM_MINUS on every layout.
    if (runs_under_wine())
        return false;
    Process setxkbmap({"setxkbmap", "-display", DisplayString(display), layout}, {}, {});
    if (setxkbmap.wait(10.0) != 0)
        return false;
    layout_changed_ = std::string(layout) != "us";
    return true;
}

bool Demo::repeat_timing(int* delay_ms, double* rate) {
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (keyboard == nullptr)
        return false;
    const bool got = XkbGetControls(display, XkbRepeatKeysMask, keyboard) == Success &&
                     keyboard->ctrls != nullptr && keyboard->ctrls->repeat_interval > 0;
    if (got) {
        *delay_ms = keyboard->ctrls->repeat_delay;
        *rate = 1000.0 / keyboard->ctrls->repeat_interval;
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return got;
}

void Desktop::tap(const char* keysym_name) {
    key(keysym_name, true);
    key(keysym_name, false);
}

bool Desktop::wait_for(const std::function<bool(const Image&)>& predicate, double seconds) {
    return wait_for_pictures([this] { return capture(); }, predicate, seconds);
}

bool Desktop::wait_for_pictures(const std::function<Image()>& take,
                                const std::function<bool(const Image&)>& predicate,
                                double seconds) {
    Clock::time_point begin = Clock::now();
    const double bound = patience(seconds);
    for (;;) {
        last = take();
        if (predicate(last))
            return true;
        if (seconds_since(begin) > bound || !running()) {
            std::fprintf(stderr, "last capture: %s\n", save_image(last, "timeout").c_str());
            return false;
        }
        // A few looks a frame at the rate a loaded machine draws: each look
        // takes a picture and judges it, time the program being watched
        // needs more.
        sleep_for(0.1);
    }
}

bool runs_under_wine() {
    return runs_another_build() &&
           std::string(std::getenv("IK_DEMO_COMMAND")).rfind("wine", 0) == 0;
}

bool Demo::hide() {
    if (runs_under_wine())
        return false;
    iconify();
    return true;
}

bool Demo::take_keyboard(bool away) {
    if (runs_under_wine())
        return false;
    if (away) {
        const bool taken = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                         GrabModeAsync, CurrentTime) == GrabSuccess;
        XSync(display, False);
        return taken;
    }
    XUngrabKeyboard(display, CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return true;
}

// The desktop's scale as the test was told it (IK_EXPECT_DPI, which the
// scaled legs set with the screen's resource or Wine's setting).
double Demo::scale() const {
    if (scale_ > 0)
        return scale_;
    const char* dpi = std::getenv("IK_EXPECT_DPI");
    return dpi != nullptr ? std::atof(dpi) / 96.0 : 1.0;
}

std::unique_ptr<Desktop> Demo::at_scale(int scale) {
    const std::vector<std::string> command = demo_command();
    if (command.size() == 2 && command[0] == "wine") {
        // Wine's programs share one server and its display; the DPI is the
        // prefix's, read by each program as it starts. The display must show
        // the whole window, as the scaled legs' 2400 x 1800 screen does at 200 %.
        const int screen = DefaultScreen(display);
        if (DisplayWidth(display, screen) < 1200 * scale ||
            DisplayHeight(display, screen) < 900 * scale)
            return nullptr;
        const int restore = static_cast<int>(std::lround(96 * this->scale()));
        if (!set_wine_dpi(96 * scale))
            return nullptr;
        std::unique_ptr<Demo> other(new Demo("", scale));
        other->wine_dpi_to_restore_ = restore;
        return other;
    }
    if (runs_another_build())
        return nullptr;
    // Room for the window at 200 % and its place (200, 100) scaled too.
    auto server =
        std::make_unique<XServer>(std::vector<std::string>{"-screen", "0", "2800x2000x24"});
    if (server->name.empty())
        return nullptr;
    std::unique_ptr<Demo> other(new Demo(server->name, scale));
    other->own_server_ = std::move(server);
    // What xrdb -merge would leave there: the program reads it as its display opens.
    const std::string resources = "Xft.dpi:\t" + std::to_string(96 * scale) + "\n";
    XChangeProperty(other->display, DefaultRootWindow(other->display), XA_RESOURCE_MANAGER,
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(other->display, False);
    return other;
}

void send_close_request(Display* display, Window window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void Demo::send_close_request() {
    e2e::send_close_request(display, window);
}

void Demo::close_through_window_manager() {
    send_to_window_manager("_NET_CLOSE_WINDOW", CurrentTime, 2, 0, 0);
}

void Demo::move_window(int x, int y) {
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

void Demo::resize(int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned int>(width),
                  static_cast<unsigned int>(height));
    XSync(display, False);
}

void Demo::client_size(int* width, int* height) {
    XWindowAttributes attributes;
    *width = *height = 0;
    if (XGetWindowAttributes(display, client, &attributes)) {
        *width = attributes.width;
        *height = attributes.height;
    }
}

void Demo::set_wm_state(long state) {
    Atom wm_state = XInternAtom(display, "WM_STATE", False);
    long data[2] = {state, 0};
    XChangeProperty(display, window, wm_state, wm_state, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data), 2);
}

// A client message about the window to the root, where the window manager
// listens; source indication 2 says a pager or the user asks.
void Demo::send_to_window_manager(const char* message, long l0, long l1, long l2, long l3) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

// NOTE: bare Xvfb has no window manager to honour XIconifyWindow; do what one
// would: mark the window iconic and unmap it, and the reverse to restore it.
void Demo::iconify() {
    if (window_manager_running(display)) {
        XIconifyWindow(display, window, DefaultScreen(display));
    } else {
        set_wm_state(IconicState);
        XUnmapWindow(display, window);
    }
    XSync(display, False);
}

void Demo::restore() {
    if (window_manager_running(display)) {
        send_to_window_manager("_NET_ACTIVE_WINDOW", 2, CurrentTime, 0, 0);
        // The manager maps the window when it gets to it.
        for (int i = 0; i < 200; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) &&
                attributes.map_state == IsViewable) {
                break;
            }
            sleep_for(0.01);
        }
    } else {
        XMapWindow(display, window);
        set_wm_state(NormalState);
    }
    XSync(display, False);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

void Demo::maximize(bool on) {
    send_to_window_manager(
        "_NET_WM_STATE", on ? 1 : 0,
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
        static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2);
}

void Demo::settle(double seconds) {
    XSync(display, False);
    sleep_for(seconds);
}

bool window_manager_running(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool running =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1;
    if (data != nullptr)
        XFree(data);
    return running;
}

int run_to_exit(const std::vector<std::string>& unset, const std::vector<std::string>& set,
                double seconds, std::string* out, std::string* err) {
    Process run(demo_command(), unset, set);
    const int code = run.wait(seconds);
    *out = run.read_stdout();
    *err = run.read_stderr();
    return code;
}

Process::Process(const std::vector<std::string>& words, const std::vector<std::string>& unset,
                 const std::vector<std::string>& set)
    : out_path_(temp_file("out")), err_path_(temp_file("err")) {
    pid_ = fork();
    if (pid_ == 0)
        exec_demo(out_path_, err_path_, unset, set, words);
}

Process::~Process() {
    if (pid_ > 0)
        wait(0);
    unlink(out_path_.c_str());
    unlink(err_path_.c_str());
}

bool Process::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    code_ = decode_status(status);
    pid_ = -1;
    return false;
}

int Process::wait(double seconds) {
    Clock::time_point begin = Clock::now();
    while (running()) {
        if (seconds_since(begin) > seconds) {
            int status = 0;
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            code_ = -2000;
            break;
        }
        sleep_for(0.01);
    }
    return code_;
}

std::string Process::read_stdout() const {
    return program_text(out_path_);
}

std::string Process::read_stderr() const {
    return program_text(err_path_);
}

}  // namespace e2e
