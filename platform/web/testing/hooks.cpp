// Test probes in the browser. A page cannot reach a window system: input is
// driven from outside through the browser's DevTools protocol, and what the
// page shows is read from its screenshots. Every probe here answers that it
// cannot look or act.

#include "platform/testing/hooks.h"

namespace Platform {
namespace Web {
int make_current_count();
}

namespace Testing {

int make_current_calls() {
    return Web::make_current_count();
}

bool server_geometry(WindowHandle, Geometry*) {
    return false;
}

bool server_is_mapped(WindowHandle) {
    return false;
}

std::string server_title(WindowHandle) {
    return std::string();
}

std::string server_utf8_title(WindowHandle) {
    return std::string();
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

unsigned long native_visual_id(WindowHandle) {
    return 0;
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
    return false;
}

void sync() {}

}  // namespace Testing
}  // namespace Platform
