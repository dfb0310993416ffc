// The test hooks on Wayland. Only the compositor may fake input, read what
// it shows or ask a window to close, so those hooks answer false, -1 or
// nothing; tests drive a Wayland window from outside, through the
// compositor's own protocols.

#include <wayland-client.h>

#include "platform/linux/testing/hooks.h"
#include "platform/wayland/internal.h"

namespace Platform::Wayland::Testing {

int make_current_calls() {
    return make_current_count();
}

bool server_geometry(WindowHandle, Geometry*) {
    return false;
}

bool server_is_mapped(WindowHandle) {
    return false;
}

std::string server_title(WindowHandle) {
    return {};
}

std::string server_utf8_title(WindowHandle) {
    return {};
}

long server_pixel(WindowHandle, int, int) {
    return -1;
}

bool server_manager_hints(WindowHandle, ManagerHints*) {
    return false;
}

unsigned long native_id(WindowHandle) {
    return 0;
}

unsigned long native_visual_id(WindowHandle window) {
    NativeWindowRecord* record = find_window(window);
    return record != nullptr ? static_cast<unsigned long>(record->pixel_format) : 0;
}

bool fake_motion(int, int) {
    return false;
}

bool fake_button(int, bool) {
    return false;
}

bool fake_key(int, bool) {
    return false;
}

bool grab_keyboard_elsewhere(bool) {
    return false;
}

bool send_close_request(WindowHandle) {
    return false;
}

bool destroy_from_another_client(WindowHandle) {
    return false;
}

bool send_synthetic_configure(WindowHandle, int, int, int, int) {
    return false;
}

bool window_manager_running() {
    // A compositor manages every window.
    return true;
}

void sync() {
    if (display() != nullptr)
        wl_display_roundtrip(display());
}

}  // namespace Platform::Wayland::Testing
