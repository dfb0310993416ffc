// The Linux program's choice of backend, and the calls that pass on to it.

#include "platform/linux/backends.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/failure_internal.h"
#include "platform/record.h"

namespace Platform {
namespace Linux {
namespace {

Backend choose() {
    // libwayland and Xlib find their servers themselves (WAYLAND_DISPLAY,
    // or wayland-0 in the runtime directory; DISPLAY). A compositor whose
    // driver has no EGL for it cannot show the scene; an X server may.
    std::string wayland = "no Wayland compositor (WAYLAND_DISPLAY)";
    if (Wayland::try_connect()) {
        std::string missing;
        if (Wayland::egl_can_draw(&missing))
            return Backend::Wayland;
        wayland = "no OpenGL 4 through EGL on the Wayland display (" + missing + ")";
    }
    if (X11::try_open_display())
        return Backend::X11;
    std::fprintf(stderr,
                 "platform: cannot open a window: %s and no X server (DISPLAY) to connect to\n",
                 wayland.c_str());
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace

Backend backend() {
    static const Backend chosen = choose();
    return chosen;
}

}  // namespace Linux

#define IK_PLATFORM_PASS_CALL(result, name, parameters, arguments)                   \
    result name parameters {                                                         \
        return Linux::backend() == Linux::Backend::Wayland ? Wayland::name arguments \
                                                           : X11::name arguments;    \
    }
IK_PLATFORM_WINDOW_CALLS(IK_PLATFORM_PASS_CALL)
#undef IK_PLATFORM_PASS_CALL

LResult def_window_proc(WindowHandle window, std::uint32_t message, WParam, LParam) {
    Record::default_message(message);
    // A close request destroys the window unless the procedure handles it.
    if (message == WM_CLOSE)
        destroy_window(window);
    return 0;
}

// NOTE: on X11 the window manager's frame lies outside the client window,
// which is what is positioned; on Wayland the decorations are the
// compositor's or drawn around the client area. Either way the outer
// rectangle is the client rectangle.
bool adjust_window_rect(Rect* rect, std::uint32_t, bool) {
    return rect != nullptr;
}

// Cursors and brushes are tokens on both: each backend shows the arrow
// itself, and the window background is black anyway.
CursorHandle load_cursor(InstanceHandle, int id) {
    return reinterpret_cast<CursorHandle>(static_cast<std::uintptr_t>(0x10000 + id));
}

BrushHandle get_stock_object(int id) {
    return reinterpret_cast<BrushHandle>(static_cast<std::uintptr_t>(0x20000 + id));
}

namespace Native {

// NOTE: a program started from a terminal or a desktop launcher has its
// standard error shown or logged by them; there is no console to vanish.
void show_failure(const char*, const char*) {}

}  // namespace Native

}  // namespace Platform
