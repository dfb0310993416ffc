// The X11 backend's scale as a desktop sets it: an X server of the test's own
// holds the resources, and the backend opens its display afresh for each case.

// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "tests/support/x_server.h"

namespace {

Platform::LResult default_procedure(Platform::WindowHandle window, std::uint32_t message,
                                    Platform::WParam first, Platform::LParam second) {
    return Platform::def_window_proc(window, message, first, second);
}

// The DPI a window reports in a new process whose backend opens the named
// display, as a program started on it does; 0 when no window was made.
std::uint32_t dpi_of_a_new_program(const std::string& display) {
    int channel[2];
    if (pipe(channel) != 0)
        return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        setenv("DISPLAY", display.c_str(), 1);
        Platform::WindowClass c = {};
        c.style = Platform::CS_OWNDC;
        c.procedure = &default_procedure;
        c.class_name = u"scale test";
        Platform::register_class(&c);
        Platform::WindowHandle window = Platform::create_window_ex(
            0, u"scale test", u"scale test", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        const std::uint32_t dpi = window != nullptr ? Platform::get_dpi_for_window(window) : 0;
        const bool written = write(channel[1], &dpi, sizeof dpi) == sizeof dpi;
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    std::uint32_t dpi = 0;
    pollfd readable = {channel[0], POLLIN, 0};
    if (child < 0 || poll(&readable, 1, 30000) <= 0 ||
        read(channel[0], &dpi, sizeof dpi) != sizeof dpi) {
        dpi = 0;
    }
    close(channel[0]);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return dpi;
}

struct ServerCase {
    // RESOURCE_MANAGER's text on the root window, or null for none.
    const char* resources;
    std::uint32_t dpi;
};

TEST(X11Scale, IsTheDesktopsXftDpiWhenTheProgramStarts) {
    test_support::XServer server({"-screen", "0", "640x480x24"});
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    Display* display = XOpenDisplay(server.name.c_str());
    ASSERT_NE(display, nullptr) << "cannot open " << server.name;
    const Window root = DefaultRootWindow(display);
    const ServerCase cases[] = {
        {"Xft.antialias:\t1\nXft.dpi:\t192\n", 192},
        {nullptr, 96},
        {"Xft.dpi:\t144.4\n", 144},
        {"Xft.dpi:\tlarge\n", 96},
    };
    for (const ServerCase& c : cases) {
        if (c.resources != nullptr) {
            XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.resources),
                            static_cast<int>(std::strlen(c.resources)));
        } else {
            XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
        }
        XSync(display, False);
        EXPECT_EQ(dpi_of_a_new_program(server.name), c.dpi)
            << "RESOURCE_MANAGER \"" << (c.resources != nullptr ? c.resources : "(none)") << "\"";
    }
    XCloseDisplay(display);
}

}  // namespace
