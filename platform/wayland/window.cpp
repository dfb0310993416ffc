// Window classes, windows, the message queue and input on Wayland: an
// xdg-shell toplevel per window, server-side decorations where the
// compositor offers them, the seat's pointer and keyboard (keymaps through
// xkbcommon), and the scale of the outputs the window is on.

#include <libdecor.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cursor-shape-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/linux/backends.h"
#include "platform/linux/common.h"
#include "platform/linux/keysyms.h"
#include "platform/message_queue.h"
#include "platform/record.h"
#include "platform/wayland/internal.h"
#include "platform/wayland/repeat.h"
#include "platform/wayland/scale.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace Platform {
namespace Wayland {
namespace {

constexpr const char* app_id = Linux::desktop_name;

struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    int width = 0;
    int height = 0;
};

struct State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    wl_seat* seat = nullptr;
    zxdg_decoration_manager_v1* decoration_manager = nullptr;
    wp_fractional_scale_manager_v1* fractional_scale_manager = nullptr;
    wp_viewporter* viewporter = nullptr;
    // Where offered, the compositor draws the cursor the user chose.
    wp_cursor_shape_manager_v1* cursor_shape_manager = nullptr;
    wp_cursor_shape_device_v1* cursor_shape_device = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    // Client-drawn decorations, for a compositor that draws none (no
    // xdg-decoration): made at the first window shown there.
    libdecor* decor = nullptr;

    Linux::ClassTable classes;
    std::map<WindowHandle, std::unique_ptr<NativeWindowRecord>> windows;
    std::map<DeviceContextHandle, NativeWindowRecord*> by_dc;
    std::map<wl_surface*, NativeWindowRecord*> by_surface;
    std::deque<Message> queue;
    std::uintptr_t next_token = 1;

    // Pointer.
    wl_pointer* pointer = nullptr;
    NativeWindowRecord* pointer_focus = nullptr;
    wl_fixed_t pointer_x = 0;
    wl_fixed_t pointer_y = 0;
    // The serial of the pointer's entry, which a cursor is set with.
    std::uint32_t pointer_serial = 0;
    // Buttons held: 0x1 left, 0x2 right, 0x10 middle, as in the messages.
    WParam buttons = 0;
    // Wheel motion of the frame under way: notches when the compositor counts
    // them, otherwise its distance (10 to a notch, as the wheels it reports do).
    int wheel_notches = 0;
    double wheel_distance = 0;
    bool wheel_counted = false;
    wl_cursor_theme* cursor_theme = nullptr;
    int cursor_theme_pixels = 0;
    wl_surface* cursor_surface = nullptr;

    // Keyboard.
    wl_keyboard* keyboard = nullptr;
    NativeWindowRecord* keyboard_focus = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* key_state = nullptr;
    // Key repeat, which Wayland leaves to the client: the key, its virtual
    // key, and its schedule at the compositor's rate.
    std::uint32_t repeat_code = 0;
    int repeat_key = 0;
    Repeat::KeyRepeat repeat;
};

State& state() {
    static State s;
    return s;
}

template <typename Handle>
Handle next_handle() {
    return reinterpret_cast<Handle>(state().next_token++);
}

std::uint32_t now_ms() {
    return Platform::time_get_time();
}

using Linux::make_lparam;

void post(NativeWindowRecord* record, std::uint32_t message, WParam first, LParam second) {
    state().queue.push_back({record->handle, message, first, second, now_ms(), {0, 0}});
}

std::u16string from_wide(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : std::u16string();
}

void quiet_log(const char*, va_list) {}

void stderr_log(const char* format, va_list arguments) {
    std::fputs("platform: wayland: ", stderr);
    std::vfprintf(stderr, format, arguments);
}

// Ends the program when the connection broke (the compositor went away or
// took a protocol error of ours): nothing more can be shown.
void check_connection() {
    State& s = state();
    if (s.display == nullptr || wl_display_get_error(s.display) == 0)
        return;
    std::fprintf(stderr, "platform: lost the connection to the Wayland compositor\n");
    std::fflush(stderr);
    std::_Exit(1);
}

NativeWindowRecord* window_of(wl_surface* surface) {
    State& s = state();
    auto found = s.by_surface.find(surface);
    return found != s.by_surface.end() ? found->second : nullptr;
}

// ---- Scale -----------------------------------------------------------------

Output* output_of(wl_output* output) {
    for (auto& o : state().outputs) {
        if (o->output == output)
            return o.get();
    }
    return nullptr;
}

// The scale a window takes before the compositor has put it on an output: that
// of the finest output there is.
int initial_scale() {
    std::vector<int> scales;
    for (auto& o : state().outputs)
        scales.push_back(o->scale);
    return Scale::window_scale(0, scales.data(), static_cast<int>(scales.size()));
}

int window_scale_of(const NativeWindowRecord* record) {
    std::vector<int> scales;
    for (wl_output* output : record->outputs) {
        if (Output* o = output_of(output))
            scales.push_back(o->scale);
    }
    if (scales.empty() && record->preferred_scale == 0)
        return record->scale;
    return Scale::window_scale(record->preferred_scale, scales.data(),
                               static_cast<int>(scales.size()));
}

// Tells the compositor how the buffer maps onto the window: a whole scale
// through the buffer scale, a fractional one through the viewport.
void apply_scale_to_surface(NativeWindowRecord* record) {
    if (record->viewport != nullptr) {
        wp_viewport_set_destination(record->viewport, record->logical_width,
                                    record->logical_height);
        wl_surface_set_buffer_scale(record->surface, 1);
    } else {
        wl_surface_set_buffer_scale(record->surface, record->scale / Scale::unit);
    }
}

WParam size_code(const NativeWindowRecord* record) {
    return record->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void post_size(NativeWindowRecord* record) {
    post(record, WM_SIZE, size_code(record),
         make_lparam(pixel_width(record), pixel_height(record)));
}

void set_cursor(NativeWindowRecord* record, std::uint32_t serial);

// Takes up a new scale: the logical size stays, the buffer and the client
// area in pixels follow.
void update_scale(NativeWindowRecord* record) {
    int scale = window_scale_of(record);
    // Without a viewport only a whole scale can be shown sharp; round up.
    if (record->viewport == nullptr && !Scale::is_integer(scale))
        scale = (scale + Scale::unit - 1) / Scale::unit * Scale::unit;
    if (scale == record->scale)
        return;
    record->scale = scale;
    apply_scale_to_surface(record);
    resize_buffer(record);
    post_size(record);
    // The cursor over the window takes the new scale at once, not only when
    // the pointer next comes in.
    State& s = state();
    if (s.pointer_focus == record)
        set_cursor(record, s.pointer_serial);
}

void output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                     const char*, int32_t) {}

void output_mode(void*, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
    Output* o = output_of(output);
    if (o != nullptr && (flags & WL_OUTPUT_MODE_CURRENT)) {
        o->width = width;
        o->height = height;
    }
}

void output_done(void*, wl_output*) {
    for (auto& entry : state().windows) {
        if (entry.second->surface != nullptr)
            update_scale(entry.second.get());
    }
}

void output_scale(void*, wl_output* output, int32_t factor) {
    if (Output* o = output_of(output))
        o->scale = std::max(1, factor);
}

void output_name(void*, wl_output*, const char*) {}
void output_description(void*, wl_output*, const char*) {}

const wl_output_listener output_listener = {output_geometry, output_mode, output_done,
                                            output_scale,    output_name, output_description};

void surface_enter(void*, wl_surface* surface, wl_output* output) {
    if (NativeWindowRecord* record = window_of(surface)) {
        record->outputs.insert(output);
        update_scale(record);
    }
}

void surface_leave(void*, wl_surface* surface, wl_output* output) {
    if (NativeWindowRecord* record = window_of(surface)) {
        record->outputs.erase(output);
        update_scale(record);
    }
}

const wl_surface_listener surface_listener = {surface_enter, surface_leave};

void preferred_scale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* record = static_cast<NativeWindowRecord*>(data);
    record->preferred_scale = static_cast<int>(scale);
    update_scale(record);
}

const wp_fractional_scale_v1_listener fractional_scale_listener = {preferred_scale};

// ---- Shell -----------------------------------------------------------------

void wm_base_ping(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener wm_base_listener = {wm_base_ping};

// Takes up what the compositor configured: the size (0 lets the window
// choose) and whether it is maximized.
void apply_configure(NativeWindowRecord* record, int width, int height, bool maximized) {
    const bool first = !record->configured;
    record->configured = true;
    bool changed = first || maximized != record->maximized;
    if (maximized && !record->maximized) {
        record->restore_width = record->logical_width;
        record->restore_height = record->logical_height;
    }
    if (!maximized && record->maximized && (width == 0 || height == 0)) {
        width = record->restore_width;
        height = record->restore_height;
    }
    record->maximized = maximized;
    if (width > 0 && height > 0 &&
        (width != record->logical_width || height != record->logical_height)) {
        record->logical_width = width;
        record->logical_height = height;
        changed = true;
    }
    if (changed) {
        apply_scale_to_surface(record);
        resize_buffer(record);
        post_size(record);
    }
}

void shell_surface_configure(void* data, xdg_surface* shell_surface, uint32_t serial) {
    auto* record = static_cast<NativeWindowRecord*>(data);
    xdg_surface_ack_configure(shell_surface, serial);
    apply_configure(record, record->pending_width, record->pending_height,
                    record->pending_maximized);
}

const xdg_surface_listener shell_surface_listener = {shell_surface_configure};

void toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                        wl_array* states) {
    auto* record = static_cast<NativeWindowRecord*>(data);
    record->pending_width = width;
    record->pending_height = height;
    record->pending_maximized = false;
    const auto* begin = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        if (begin[i] == XDG_TOPLEVEL_STATE_MAXIMIZED)
            record->pending_maximized = true;
    }
}

void toplevel_close(void* data, xdg_toplevel*) {
    post(static_cast<NativeWindowRecord*>(data), WM_CLOSE, 0, 0);
}

void toplevel_configure_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}

void toplevel_wm_capabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevel_listener = {
    toplevel_configure, toplevel_close, toplevel_configure_bounds, toplevel_wm_capabilities};

void decoration_configure(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}

const zxdg_toplevel_decoration_v1_listener decoration_listener = {decoration_configure};

void decor_error(libdecor*, libdecor_error, const char* message) {
    std::fprintf(stderr, "platform: wayland: window decorations: %s\n", message);
}

libdecor_interface decor_interface = {decor_error, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr,     nullptr, nullptr, nullptr, nullptr};

void frame_configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* record = static_cast<NativeWindowRecord*>(data);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        width = 0;
        height = 0;
    }
    libdecor_window_state window_state = LIBDECOR_WINDOW_STATE_NONE;
    const bool maximized = libdecor_configuration_get_window_state(configuration, &window_state) &&
                           (window_state & LIBDECOR_WINDOW_STATE_MAXIMIZED) != 0;
    apply_configure(record, width, height, maximized);
    libdecor_state* content = libdecor_state_new(record->logical_width, record->logical_height);
    libdecor_frame_commit(frame, content, configuration);
    libdecor_state_free(content);
}

void frame_close(libdecor_frame*, void* data) {
    post(static_cast<NativeWindowRecord*>(data), WM_CLOSE, 0, 0);
}

// The window is drawn every frame anyway.
void frame_commit(libdecor_frame*, void*) {}

void frame_dismiss_popup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface frame_interface = {
    frame_configure, frame_close, frame_commit, frame_dismiss_popup,
    nullptr,         nullptr,     nullptr,      nullptr,
    nullptr,         nullptr,     nullptr,      nullptr,
    nullptr,         nullptr};

// Whether windows get client-drawn decorations: only where the compositor
// offers none of its own and libdecor can be had.
bool uses_libdecor() {
    State& s = state();
    if (s.decoration_manager != nullptr)
        return false;
    if (s.decor == nullptr)
        s.decor = libdecor_new(s.display, &decor_interface);
    return s.decor != nullptr;
}

bool fixed_size(const NativeWindowRecord* record) {
    return (record->style & WS_THICKFRAME) == 0;
}

// A window without a sizing frame keeps its size: its minimum and maximum
// are that size (and a tiling compositor floats it for that).
void set_size_hints(NativeWindowRecord* record) {
    if (record->frame != nullptr) {
        const bool fixed = fixed_size(record) && !record->maximized;
        libdecor_frame_set_min_content_size(record->frame, fixed ? record->logical_width : 0,
                                            fixed ? record->logical_height : 0);
        libdecor_frame_set_max_content_size(record->frame, fixed ? record->logical_width : 0,
                                            fixed ? record->logical_height : 0);
        return;
    }
    if (record->toplevel == nullptr)
        return;
    if (fixed_size(record) && !record->maximized) {
        xdg_toplevel_set_min_size(record->toplevel, record->logical_width, record->logical_height);
        xdg_toplevel_set_max_size(record->toplevel, record->logical_width, record->logical_height);
    } else {
        xdg_toplevel_set_min_size(record->toplevel, 0, 0);
        xdg_toplevel_set_max_size(record->toplevel, 0, 0);
    }
}

void make_toplevel(NativeWindowRecord* record) {
    State& s = state();
    if (uses_libdecor()) {
        // The title bar, frame and close button are drawn by the client;
        // mapping the frame makes the first commit.
        record->frame = libdecor_decorate(s.decor, record->surface, &frame_interface, record);
        libdecor_frame_set_title(record->frame, Linux::to_utf8(record->title).c_str());
        libdecor_frame_set_app_id(record->frame, app_id);
        set_size_hints(record);
        if (record->maximized)
            libdecor_frame_set_maximized(record->frame);
        libdecor_frame_map(record->frame);
        return;
    }
    record->shell_surface = xdg_wm_base_get_xdg_surface(s.wm_base, record->surface);
    xdg_surface_add_listener(record->shell_surface, &shell_surface_listener, record);
    record->toplevel = xdg_surface_get_toplevel(record->shell_surface);
    xdg_toplevel_add_listener(record->toplevel, &toplevel_listener, record);
    xdg_toplevel_set_title(record->toplevel, Linux::to_utf8(record->title).c_str());
    xdg_toplevel_set_app_id(record->toplevel, app_id);
    set_size_hints(record);
    if (s.decoration_manager != nullptr) {
        record->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(
            s.decoration_manager, record->toplevel);
        zxdg_toplevel_decoration_v1_add_listener(record->decoration, &decoration_listener, record);
        // The title bar, frame and close button are the compositor's.
        zxdg_toplevel_decoration_v1_set_mode(record->decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    if (record->maximized)
        xdg_toplevel_set_maximized(record->toplevel);
}

void destroy_toplevel(NativeWindowRecord* record) {
    if (record->frame != nullptr)
        libdecor_frame_unref(record->frame);
    record->frame = nullptr;
    if (record->decoration != nullptr)
        zxdg_toplevel_decoration_v1_destroy(record->decoration);
    if (record->toplevel != nullptr)
        xdg_toplevel_destroy(record->toplevel);
    if (record->shell_surface != nullptr)
        xdg_surface_destroy(record->shell_surface);
    record->decoration = nullptr;
    record->toplevel = nullptr;
    record->shell_surface = nullptr;
}

// Puts the window on screen: a surface with no buffer is committed, and the
// compositor's first configure acknowledged, before the next swap maps it.
void map_window(NativeWindowRecord* record) {
    State& s = state();
    if (record->shown)
        return;
    record->shown = true;
    record->configured = false;
    apply_scale_to_surface(record);
    if (record->toplevel == nullptr && record->frame == nullptr) {
        make_toplevel(record);
    }
    if (record->frame == nullptr)
        wl_surface_commit(record->surface);
    WindowHandle handle = record->handle;
    // The configure normally comes with the next round trip; a compositor
    // that never sends one leaves the window unshown, not the program stuck.
    for (int round = 0; round < 50 && find_window(handle) != nullptr && !record->configured;
         ++round) {
        if (wl_display_roundtrip(s.display) < 0)
            break;
    }
    check_connection();
}

// Takes the window off screen: a null buffer unmaps it, and a later show
// begins again with a commit without one.
void unmap_window(NativeWindowRecord* record) {
    if (!record->shown)
        return;
    record->shown = false;
    record->configured = false;
    wl_surface_attach(record->surface, nullptr, 0, 0);
    wl_surface_commit(record->surface);
    // A decorated frame cannot be mapped again; the next show makes another.
    if (record->frame != nullptr) {
        libdecor_frame_unref(record->frame);
        record->frame = nullptr;
    }
    wl_display_flush(state().display);
}

// ---- Pointer ---------------------------------------------------------------

WParam modifier_bits() {
    State& s = state();
    WParam bits = 0;
    if (s.key_state != nullptr) {
        if (xkb_state_mod_name_is_active(s.key_state, XKB_MOD_NAME_SHIFT,
                                         XKB_STATE_MODS_EFFECTIVE) > 0)
            bits |= 0x4;
        if (xkb_state_mod_name_is_active(s.key_state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) >
            0)
            bits |= 0x8;
    }
    return bits;
}

LParam pointer_position(const NativeWindowRecord* record) {
    State& s = state();
    return make_lparam(Scale::position_to_pixels(s.pointer_x, record->scale),
                       Scale::position_to_pixels(s.pointer_y, record->scale));
}

// The arrow over the window: the compositor's own default cursor where it
// offers cursor shapes; otherwise the arrow of the desktop's cursor theme at
// the desktop's cursor size (XCURSOR_THEME and XCURSOR_SIZE, which GNOME and
// KDE export to every session) and the window's scale. Without a cursor of
// its own some compositors show none over the window.
void set_cursor(NativeWindowRecord* record, std::uint32_t serial) {
    State& s = state();
    if (s.pointer == nullptr)
        return;
    if (s.cursor_shape_manager != nullptr) {
        if (s.cursor_shape_device == nullptr)
            s.cursor_shape_device =
                wp_cursor_shape_manager_v1_get_pointer(s.cursor_shape_manager, s.pointer);
        wp_cursor_shape_device_v1_set_shape(s.cursor_shape_device, serial,
                                            WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_DEFAULT);
        return;
    }
    if (s.shm == nullptr)
        return;
    const int scale = Scale::cursor_buffer_scale(record->scale);
    const int pixels = Scale::cursor_pixels(std::getenv("XCURSOR_SIZE"), record->scale);
    if (s.cursor_theme == nullptr || s.cursor_theme_pixels != pixels) {
        if (s.cursor_theme != nullptr)
            wl_cursor_theme_destroy(s.cursor_theme);
        const char* theme = std::getenv("XCURSOR_THEME");
        s.cursor_theme = wl_cursor_theme_load(theme != nullptr && *theme != '\0' ? theme : nullptr,
                                              pixels, s.shm);
        s.cursor_theme_pixels = pixels;
    }
    if (s.cursor_theme == nullptr)
        return;
    wl_cursor* cursor = wl_cursor_theme_get_cursor(s.cursor_theme, "left_ptr");
    if (cursor == nullptr)
        cursor = wl_cursor_theme_get_cursor(s.cursor_theme, "default");
    if (cursor == nullptr || cursor->image_count == 0)
        return;
    wl_cursor_image* image = cursor->images[0];
    wl_buffer* buffer = wl_cursor_image_get_buffer(image);
    if (buffer == nullptr)
        return;
    if (s.cursor_surface == nullptr)
        s.cursor_surface = wl_compositor_create_surface(s.compositor);
    wl_surface_set_buffer_scale(s.cursor_surface, scale);
    wl_surface_attach(s.cursor_surface, buffer, 0, 0);
    wl_surface_damage(s.cursor_surface, 0, 0, static_cast<int32_t>(image->width),
                      static_cast<int32_t>(image->height));
    wl_surface_commit(s.cursor_surface);
    wl_pointer_set_cursor(s.pointer, serial, s.cursor_surface,
                          static_cast<int32_t>(image->hotspot_x) / scale,
                          static_cast<int32_t>(image->hotspot_y) / scale);
}

void pointer_enter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                   wl_fixed_t y) {
    State& s = state();
    s.pointer_focus = window_of(surface);
    s.pointer_serial = serial;
    s.pointer_x = x;
    s.pointer_y = y;
    if (s.pointer_focus == nullptr)
        return;
    set_cursor(s.pointer_focus, serial);
    post(s.pointer_focus, WM_MOUSEMOVE, s.buttons | modifier_bits(),
         pointer_position(s.pointer_focus));
}

void pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {
    State& s = state();
    s.pointer_focus = nullptr;
    // Buttons let go of outside the window are never reported; the next
    // press starts from none held.
    s.buttons = 0;
}

void pointer_motion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    State& s = state();
    s.pointer_x = x;
    s.pointer_y = y;
    if (s.pointer_focus != nullptr) {
        post(s.pointer_focus, WM_MOUSEMOVE, s.buttons | modifier_bits(),
             pointer_position(s.pointer_focus));
    }
}

void pointer_button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t pressed) {
    State& s = state();
    if (s.pointer_focus == nullptr)
        return;
    const bool press = pressed == WL_POINTER_BUTTON_STATE_PRESSED;
    WParam bit = 0;
    std::uint32_t down = 0, up = 0;
    switch (button) {
        case BTN_LEFT:
            bit = 0x1;
            down = WM_LBUTTONDOWN;
            up = WM_LBUTTONUP;
            break;
        case BTN_RIGHT:
            bit = 0x2;
            down = WM_RBUTTONDOWN;
            up = WM_RBUTTONUP;
            break;
        case BTN_MIDDLE:
            bit = 0x10;
            down = WM_MBUTTONDOWN;
            up = WM_MBUTTONUP;
            break;
        default:
            return;
    }
    s.buttons = press ? (s.buttons | bit) : (s.buttons & ~bit);
    // The compositor's implicit grab keeps the window under a held button
    // as the pointer's focus, so motion and the release outside it come here.
    post(s.pointer_focus, press ? down : up, s.buttons | modifier_bits(),
         pointer_position(s.pointer_focus));
}

void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
    State& s = state();
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
        s.wheel_distance += wl_fixed_to_double(value);
}

void post_wheel() {
    State& s = state();
    int notches = 0;
    if (s.wheel_counted) {
        notches = s.wheel_notches;
        s.wheel_distance = 0;
    } else {
        notches = static_cast<int>(s.wheel_distance / 10.0);
        s.wheel_distance -= notches * 10.0;
    }
    s.wheel_notches = 0;
    s.wheel_counted = false;
    if (notches == 0 || s.pointer_focus == nullptr)
        return;
    // Down the axis is towards the user: a negative delta, as a wheel turned
    // towards the user gives on the original platform. The position is the
    // client's, as the window's place on screen is not known here.
    const int delta = -notches * WHEEL_DELTA;
    const WParam first = s.buttons | modifier_bits() |
                         (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16);
    post(s.pointer_focus, WM_MOUSEWHEEL, first, pointer_position(s.pointer_focus));
}

void pointer_frame(void*, wl_pointer*) {
    post_wheel();
}

void pointer_axis_source(void*, wl_pointer*, uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}

void pointer_axis_value120(void*, wl_pointer*, uint32_t, int32_t) {}

void pointer_axis_discrete(void*, wl_pointer*, uint32_t axis, int32_t discrete) {
    State& s = state();
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL)
        return;
    s.wheel_notches += discrete;
    s.wheel_counted = true;
}

const wl_pointer_listener pointer_listener = {
    pointer_enter,         pointer_leave,        pointer_motion,      pointer_button,
    pointer_axis,          pointer_frame,        pointer_axis_source, pointer_axis_stop,
    pointer_axis_discrete, pointer_axis_value120};

// ---- Keyboard --------------------------------------------------------------

void keyboard_keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    State& s = state();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED)
        return;
    if (s.xkb == nullptr)
        s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap =
        s.xkb == nullptr
            ? nullptr
            : xkb_keymap_new_from_string(s.xkb, static_cast<const char*>(text),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr)
        return;
    if (s.key_state != nullptr)
        xkb_state_unref(s.key_state);
    if (s.keymap != nullptr)
        xkb_keymap_unref(s.keymap);
    s.keymap = keymap;
    s.key_state = xkb_state_new(keymap);
}

void stop_repeat() {
    State& s = state();
    s.repeat_code = 0;
    s.repeat_key = 0;
    Repeat::release(s.repeat);
}

void keyboard_enter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
    State& s = state();
    s.keyboard_focus = window_of(surface);
    if (s.keyboard_focus != nullptr)
        post(s.keyboard_focus, WM_SETFOCUS, 0, 0);
}

void keyboard_leave(void*, wl_keyboard*, uint32_t, wl_surface* surface) {
    State& s = state();
    stop_repeat();
    NativeWindowRecord* record = window_of(surface);
    if (record != nullptr) {
        // The windowing library lets go of every held key and button on
        // this message; their releases will not come here.
        record->keys_down.clear();
        post(record, WM_KILLFOCUS, 0, 0);
    }
    s.buttons = 0;
    if (s.keyboard_focus == record)
        s.keyboard_focus = nullptr;
}

// The virtual key of an evdev key code: by the symbols its key gives
// unshifted and shifted in the layout in use, as X11's backend takes it.
int key_of(std::uint32_t code) {
    State& s = state();
    if (s.keymap == nullptr || s.key_state == nullptr)
        return 0;
    const xkb_keycode_t keycode = code + 8;
    xkb_layout_index_t layout = xkb_state_key_get_layout(s.key_state, keycode);
    if (layout == XKB_LAYOUT_INVALID)
        layout = 0;
    auto symbol = [&](xkb_level_index_t level) -> unsigned long {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(s.keymap, keycode, layout, level, &syms);
        return count > 0 ? syms[0] : 0;
    };
    return Keys::virtual_key_of_key(symbol(0), symbol(1), code);
}

void post_key(NativeWindowRecord* record, int key, std::uint32_t code, bool press, bool repeat) {
    // Bit 30 says the key was down before; bit 31 marks a release. Bits 16
    // to 23 carry the key's code, as X11's backend gives it (evdev + 8).
    LParam second = 1 | (static_cast<LParam>((code + 8) & 0xFF) << 16);
    if (repeat)
        second |= LParam(1) << 30;
    if (!press)
        second |= (LParam(1) << 30) | (LParam(1) << 31);
    post(record, press ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(key), second);
}

void post_repeats_due(std::uint32_t at_ms);

void keyboard_key(void*, wl_keyboard*, uint32_t, uint32_t time, uint32_t code, uint32_t key_state) {
    State& s = state();
    const bool press = key_state == WL_KEYBOARD_KEY_STATE_PRESSED;
    // The program looks at its events once a frame: the repeats are timed
    // from when the key went down and up, not from when that was seen.
    const std::uint32_t at = Repeat::event_time(time, now_ms());
    if (!press && code == s.repeat_code) {
        // The repeats that fell due before the release, then the release.
        post_repeats_due(at);
        stop_repeat();
    }
    NativeWindowRecord* record = s.keyboard_focus;
    if (record == nullptr)
        return;
    const int key = key_of(code);
    if (press) {
        record->keys_down.insert(code);
    } else {
        record->keys_down.erase(code);
    }
    if (press && s.keymap != nullptr && xkb_keymap_key_repeats(s.keymap, code + 8) &&
        s.repeat.rate > 0) {
        s.repeat_code = code;
        s.repeat_key = key;
        Repeat::press(s.repeat, at);
    }
    if (key != 0)
        post_key(record, key, code, press, false);
}

void keyboard_modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group) {
    State& s = state();
    if (s.key_state != nullptr)
        xkb_state_update_mask(s.key_state, depressed, latched, locked, 0, 0, group);
}

void keyboard_repeat_info(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    State& s = state();
    Repeat::announce(s.repeat, rate, delay);
    if (s.repeat.rate == 0)
        stop_repeat();
}

const wl_keyboard_listener keyboard_listener = {keyboard_keymap,    keyboard_enter,
                                                keyboard_leave,     keyboard_key,
                                                keyboard_modifiers, keyboard_repeat_info};

// Posts every press a held key repeats with that fell due by then since the
// last look, on the schedule's own grid rather than the program's frames.
void post_repeats_due(std::uint32_t at_ms) {
    State& s = state();
    if (s.repeat_code == 0 || s.keyboard_focus == nullptr)
        return;
    const int due = Repeat::take_due(s.repeat, at_ms);
    for (int i = 0; i < due && s.repeat_key != 0; ++i)
        post_key(s.keyboard_focus, s.repeat_key, s.repeat_code, true, true);
}

void post_repeats() {
    post_repeats_due(now_ms());
}

// ---- Seat and registry -----------------------------------------------------

void seat_capabilities(void*, wl_seat* seat, uint32_t capabilities) {
    State& s = state();
    const bool has_pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (has_pointer && s.pointer == nullptr) {
        s.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s.pointer, &pointer_listener, nullptr);
    } else if (!has_pointer && s.pointer != nullptr) {
        if (s.cursor_shape_device != nullptr) {
            wp_cursor_shape_device_v1_destroy(s.cursor_shape_device);
            s.cursor_shape_device = nullptr;
        }
        wl_pointer_destroy(s.pointer);
        s.pointer = nullptr;
        s.pointer_focus = nullptr;
        s.buttons = 0;
    }
    if (has_keyboard && s.keyboard == nullptr) {
        s.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s.keyboard, &keyboard_listener, nullptr);
    } else if (!has_keyboard && s.keyboard != nullptr) {
        if (s.keyboard_focus != nullptr)
            post(s.keyboard_focus, WM_KILLFOCUS, 0, 0);
        wl_keyboard_destroy(s.keyboard);
        s.keyboard = nullptr;
        s.keyboard_focus = nullptr;
        stop_repeat();
    }
}

void seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {seat_capabilities, seat_name};

void registry_global(void*, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    State& s = state();
    auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 3) {
        s.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        s.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        s.wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 4));
        xdg_wm_base_add_listener(s.wm_base, &wm_base_listener, nullptr);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && s.seat == nullptr) {
        s.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(s.seat, &seat_listener, nullptr);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        auto output = std::make_unique<Output>();
        output->name = name;
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(output->output, &output_listener, nullptr);
        s.outputs.push_back(std::move(output));
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
        s.decoration_manager = static_cast<zxdg_decoration_manager_v1*>(
            bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        s.fractional_scale_manager = static_cast<wp_fractional_scale_manager_v1*>(
            bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        s.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_cursor_shape_manager_v1_interface.name) == 0) {
        s.cursor_shape_manager = static_cast<wp_cursor_shape_manager_v1*>(
            bind(&wp_cursor_shape_manager_v1_interface, 1));
    }
}

void registry_global_remove(void*, wl_registry*, uint32_t name) {
    State& s = state();
    for (auto it = s.outputs.begin(); it != s.outputs.end(); ++it) {
        if ((*it)->name != name)
            continue;
        wl_output* output = (*it)->output;
        for (auto& entry : s.windows) {
            if (entry.second->outputs.erase(output) != 0)
                update_scale(entry.second.get());
        }
        wl_output_destroy(output);
        s.outputs.erase(it);
        return;
    }
}

const wl_registry_listener registry_listener = {registry_global, registry_global_remove};

// Reads what the compositor sent without waiting for more.
void dispatch_without_waiting() {
    State& s = state();
    wl_display* d = s.display;
    while (wl_display_prepare_read(d) != 0)
        wl_display_dispatch_pending(d);
    wl_display_flush(d);
    pollfd readable = {wl_display_get_fd(d), POLLIN, 0};
    if (poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN) != 0) {
        wl_display_read_events(d);
    } else {
        wl_display_cancel_read(d);
    }
    wl_display_dispatch_pending(d);
    check_connection();
}

int clamp_extent(int value) {
    return value < 1 ? 1 : (value > 32767 ? 32767 : value);
}

// The largest output's size in pixels, which a maximized window fills.
void screen_size(int* width, int* height) {
    *width = 0;
    *height = 0;
    for (auto& o : state().outputs) {
        *width = std::max(*width, o->width);
        *height = std::max(*height, o->height);
    }
    if (*width == 0 || *height == 0) {
        *width = 32767;
        *height = 32767;
    }
}

// Lets the window procedure adjust the size limits (in pixels), then applies them.
void apply_size_limits(NativeWindowRecord* record, int* width, int* height) {
    int screen_width = 0, screen_height = 0;
    screen_size(&screen_width, &screen_height);
    Linux::apply_size_limits(record->handle, screen_width, screen_height, &Wayland::send_message,
                             width, height);
}

// Gives the window a new size in pixels, as a whole number of logical units.
void set_pixel_size(NativeWindowRecord* record, int width, int height) {
    record->logical_width = Scale::to_logical(width, record->scale);
    record->logical_height = Scale::to_logical(height, record->scale);
    set_size_hints(record);
    if (record->shown)
        apply_scale_to_surface(record);
    resize_buffer(record);
}

void send_geometry(NativeWindowRecord* record) {
    WindowHandle handle = record->handle;
    Wayland::send_message(handle, WM_SIZE, size_code(record),
                          make_lparam(pixel_width(record), pixel_height(record)));
    if (find_window(handle) != nullptr)
        Wayland::send_message(handle, WM_MOVE, 0, make_lparam(0, 0));
}

bool show(NativeWindowRecord* record, int command) {
    const bool was_visible = record->shown;
    switch (command) {
        case SW_HIDE:
            unmap_window(record);
            break;
        case SW_SHOW:
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            if (!record->shown && !record->minimized) {
                map_window(record);
                if (find_window(record->handle) != nullptr)
                    send_geometry(record);
            }
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            // NOTE: a client cannot take its window out of the dock on
            // Wayland; the user does. The window is shown as it stands.
            record->minimized = false;
            if (record->maximized && record->frame != nullptr) {
                libdecor_frame_unset_maximized(record->frame);
                wl_display_roundtrip(state().display);
            } else if (record->maximized && record->toplevel != nullptr) {
                xdg_toplevel_unset_maximized(record->toplevel);
                wl_display_roundtrip(state().display);
            }
            map_window(record);
            if (find_window(record->handle) != nullptr)
                send_geometry(record);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            if (!record->minimized) {
                map_window(record);
                if (record->frame != nullptr)
                    libdecor_frame_set_minimized(record->frame);
                else if (record->toplevel != nullptr)
                    xdg_toplevel_set_minimized(record->toplevel);
                record->minimized = true;
                wl_display_flush(state().display);
                Wayland::send_message(record->handle, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            break;
        case SW_MAXIMIZE:
            record->minimized = false;
            if (!record->maximized) {
                if (!record->shown)
                    map_window(record);
                if (record->frame != nullptr) {
                    libdecor_frame_set_min_content_size(record->frame, 0, 0);
                    libdecor_frame_set_max_content_size(record->frame, 0, 0);
                    libdecor_frame_set_maximized(record->frame);
                    wl_display_roundtrip(state().display);
                } else if (record->toplevel != nullptr) {
                    xdg_toplevel_set_min_size(record->toplevel, 0, 0);
                    xdg_toplevel_set_max_size(record->toplevel, 0, 0);
                    xdg_toplevel_set_maximized(record->toplevel);
                    wl_surface_commit(record->surface);
                    wl_display_roundtrip(state().display);
                }
            }
            if (find_window(record->handle) != nullptr)
                send_geometry(record);
            break;
        default:
            break;
    }
    check_connection();
    return was_visible;
}

}  // namespace

// ---- Shared with the EGL half ----------------------------------------------

wl_display* display() {
    return state().display;
}

NativeWindowRecord* find_window(WindowHandle window) {
    State& s = state();
    auto found = s.windows.find(window);
    return found != s.windows.end() ? found->second.get() : nullptr;
}

NativeWindowRecord* find_window(DeviceContextHandle dc) {
    State& s = state();
    auto found = s.by_dc.find(dc);
    return found != s.by_dc.end() ? found->second : nullptr;
}

int pixel_width(const NativeWindowRecord* record) {
    return Scale::to_pixels(record->logical_width, record->scale);
}

int pixel_height(const NativeWindowRecord* record) {
    return Scale::to_pixels(record->logical_height, record->scale);
}

bool try_connect() {
    State& s = state();
    if (s.display != nullptr)
        return true;
    // Without a compositor libwayland would say so on standard error; the
    // X11 backend may still serve, so the attempt stays quiet.
    wl_log_set_handler_client(quiet_log);
    s.display = wl_display_connect(nullptr);
    if (s.display == nullptr)
        return false;
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &registry_listener, nullptr);
    // The globals, then what the outputs and the seat say of themselves.
    const bool answered =
        wl_display_roundtrip(s.display) >= 0 && wl_display_roundtrip(s.display) >= 0;
    if (!answered || s.compositor == nullptr || s.wm_base == nullptr) {
        // A compositor without the shell windows need cannot show one.
        wl_display_disconnect(s.display);
        s = State();
        return false;
    }
    wl_log_set_handler_client(stderr_log);
    return true;
}

// ---- The calls of platform.h, for the choice in linux/backends.cpp ---------

std::uint16_t register_class(const WindowClass* window_class) {
    return state().classes.add(window_class);
}

bool unregister_class(const char16_t* class_name, InstanceHandle) {
    State& s = state();
    bool in_use = false;
    for (const auto& entry : s.windows)
        in_use = in_use || (class_name != nullptr && entry.second->class_name == class_name);
    return s.classes.remove(class_name, in_use);
}

WindowHandle create_window_ex(std::uint32_t ex_style, const char16_t* class_name,
                              const char16_t* title, std::uint32_t style, int, int, int width,
                              int height, WindowHandle, MenuHandle, InstanceHandle,
                              void* creation_data) {
    State& s = state();
    const WindowClass* found = s.classes.find(from_wide(class_name));
    if (found == nullptr)
        return nullptr;
    auto owned = std::make_unique<NativeWindowRecord>();
    NativeWindowRecord* record = owned.get();
    record->handle = next_handle<WindowHandle>();
    record->dc = next_handle<DeviceContextHandle>();
    record->procedure = found->procedure;
    record->class_name = found->class_name;
    record->title = from_wide(title);
    record->style = style & ~WS_VISIBLE;
    record->ex_style = ex_style;
    record->scale = initial_scale();
    record->surface = wl_compositor_create_surface(s.compositor);
    wl_surface_add_listener(record->surface, &surface_listener, nullptr);
    if (s.fractional_scale_manager != nullptr && s.viewporter != nullptr) {
        record->viewport = wp_viewporter_get_viewport(s.viewporter, record->surface);
        record->fractional_scale = wp_fractional_scale_manager_v1_get_fractional_scale(
            s.fractional_scale_manager, record->surface);
        wp_fractional_scale_v1_add_listener(record->fractional_scale, &fractional_scale_listener,
                                            record);
    }
    s.windows[record->handle] = std::move(owned);
    s.by_dc[record->dc] = record;
    s.by_surface[record->surface] = record;
    width = clamp_extent(width);
    height = clamp_extent(height);
    apply_size_limits(record, &width, &height);
    record->logical_width = Scale::to_logical(width, record->scale);
    record->logical_height = Scale::to_logical(height, record->scale);
    WindowHandle handle = record->handle;
    if (Wayland::send_message(handle, WM_CREATE, 0, reinterpret_cast<LParam>(creation_data)) ==
        -1) {
        Wayland::destroy_window(handle);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0 && find_window(handle) != nullptr)
        Wayland::show_window(handle, SW_SHOW);
    return find_window(handle) != nullptr ? handle : nullptr;
}

bool destroy_window(WindowHandle window) {
    State& s = state();
    if (find_window(window) == nullptr)
        return false;
    Wayland::send_message(window, WM_DESTROY, 0, 0);
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr)
        return true;
    forget_surface(record);
    if (s.pointer_focus == record)
        s.pointer_focus = nullptr;
    if (s.keyboard_focus == record) {
        s.keyboard_focus = nullptr;
        stop_repeat();
    }
    destroy_toplevel(record);
    if (record->fractional_scale != nullptr)
        wp_fractional_scale_v1_destroy(record->fractional_scale);
    if (record->viewport != nullptr)
        wp_viewport_destroy(record->viewport);
    s.by_surface.erase(record->surface);
    wl_surface_destroy(record->surface);
    wl_display_flush(s.display);
    for (auto it = s.queue.begin(); it != s.queue.end();)
        it = it->window == window ? s.queue.erase(it) : it + 1;
    s.by_dc.erase(record->dc);
    s.windows.erase(window);
    return true;
}

DeviceContextHandle get_dc(WindowHandle window) {
    NativeWindowRecord* record = find_window(window);
    return record != nullptr ? record->dc : nullptr;
}

int release_dc(WindowHandle window, DeviceContextHandle dc) {
    NativeWindowRecord* record = find_window(window);
    return record != nullptr && record->dc == dc ? 1 : 0;
}

LResult send_message(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr || record->procedure == nullptr)
        return 0;
    return record->procedure(window, message, first, second);
}

std::int32_t get_window_long(WindowHandle window, int index) {
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr)
        return 0;
    if (index == GWL_STYLE)
        return static_cast<std::int32_t>(record->style | (record->shown ? WS_VISIBLE : 0));
    if (index == GWL_EXSTYLE)
        return static_cast<std::int32_t>(record->ex_style);
    return 0;
}

// NOTE: a Wayland client cannot place its window; the compositor does. The
// position is taken and ignored, and the window is told it is at (0, 0).
bool move_window(WindowHandle window, int, int, int width, int height, bool) {
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr)
        return false;
    width = clamp_extent(width);
    height = clamp_extent(height);
    apply_size_limits(record, &width, &height);
    if (find_window(window) == nullptr)
        return false;
    set_pixel_size(record, width, height);
    if (record->shown)
        wl_surface_commit(record->surface);
    wl_display_flush(state().display);
    send_geometry(record);
    return true;
}

bool show_window(WindowHandle window, int command) {
    Record::show_call({false, command, 0, 0});
    NativeWindowRecord* record = find_window(window);
    return record != nullptr && show(record, command);
}

// NOTE: Wayland has no window animation for clients; the blend shows or
// hides at once.
bool animate_window(WindowHandle window, std::uint32_t time_ms, std::uint32_t flags) {
    Record::show_call({true, 0, time_ms, flags});
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr)
        return false;
    if ((flags & AW_HIDE) != 0) {
        if (!record->shown)
            return false;
        show(record, SW_HIDE);
        return true;
    }
    if (record->shown)
        return false;
    show(record, SW_SHOW);
    return true;
}

bool set_window_text(WindowHandle window, const char16_t* text) {
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr)
        return false;
    record->title = from_wide(text);
    if (record->frame != nullptr) {
        libdecor_frame_set_title(record->frame, Linux::to_utf8(record->title).c_str());
        wl_display_flush(state().display);
    } else if (record->toplevel != nullptr) {
        xdg_toplevel_set_title(record->toplevel, Linux::to_utf8(record->title).c_str());
        wl_display_flush(state().display);
    }
    return true;
}

// The scale of the outputs the window is on, or before it is shown that of
// the finest output.
std::uint32_t get_dpi_for_window(WindowHandle window) {
    NativeWindowRecord* record = find_window(window);
    return Scale::dpi(record != nullptr ? record->scale : initial_scale());
}

bool peek_message(Message* message, WindowHandle filter, std::uint32_t first_message,
                  std::uint32_t last_message, std::uint32_t remove) {
    State& s = state();
    if (s.decor != nullptr) {
        // Decorations have events of their own (a plugin may run its own
        // connection); libdecor reads the window's along.
        libdecor_dispatch(s.decor, 0);
        check_connection();
    } else {
        dispatch_without_waiting();
    }
    post_repeats();
    return Queue::peek(state().queue, message, filter, first_message, last_message, remove);
}

}  // namespace Wayland
}  // namespace Platform
