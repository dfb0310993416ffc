/*
 * Gives a test a virtual pointer and keyboard on a compositor's seat. The constructor connects,
 * binds the first seat and first output plus the two wlroots device managers through
 * VirtualInputListeners, reads the output's current mode and scale, creates both devices and sends
 * an xkb "us" keymap. ready_ is set only when every one of those steps succeeded. move_to, button
 * and wheel turn test values into pointer events, and key looks the keysym up in the keymap kept
 * in keymap_ and state_, then sends the key and the resulting modifier state. Each sending call
 * ends in a flush and roundtrip, so the compositor has handled it when the call returns.
 */
#include "tests/support/wayland/virtual_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cmath>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace test_support {

// Hands the Wayland events to a VirtualInput.
struct VirtualInputListeners {
    // Binds the first seat and the first output only. The seat's global name and advertised
    // version are kept so that repeat_info can bind the same seat again at version 4. The output
    // is bound at version 2 at most, which still delivers mode and scale events, and each
    // advertised manager global is bound at version 1.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version) {
        auto* input = static_cast<VirtualInput*>(data);
        const std::string which = interface;
        if (which == wl_seat_interface.name && input->seat_ == nullptr) {
            input->seat_ =
                static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            input->seat_name_ = name;
            input->seat_version_ = version;
        } else if (which == wl_output_interface.name && input->output_ == nullptr) {
            input->output_ = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? version : 2));
        } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
            input->pointer_manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
        } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
            input->keyboard_manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
        }
    }
    static void global_remove(void*, wl_registry*, uint32_t) {}

    static void geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                         const char*, const char*, int32_t) {}
    // Modes without the current flag are ignored, so a listed but inactive mode never replaces the
    // active size.
    static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height,
                     int32_t) {
        if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
            return;
        auto* input = static_cast<VirtualInput*>(data);
        input->mode_width_ = width;
        input->mode_height_ = height;
    }
    static void done(void*, wl_output*) {}
    // A factor of 0 or less becomes 1, which keeps layout_width and layout_height from dividing by
    // zero.
    static void scale(void* data, wl_output*, int32_t factor) {
        static_cast<VirtualInput*>(data)->scale_ = factor > 0 ? factor : 1;
    }

    static void name(void*, wl_output*, const char*) {}
    static void description(void*, wl_output*, const char*) {}

    // Every slot of wl_output_listener needs a function, even name and description, which a
    // binding of version 2 or lower never receives.
    static constexpr wl_registry_listener registry = {global, global_remove};
    static constexpr wl_output_listener output = {geometry, mode, done, scale, name, description};
};

namespace {

// The text of the keymap in a sealed memory file, as the protocol wants it.
int keymap_file(const char* text, size_t size) {
    // Writes the whole text, retrying after short writes. Any failed or zero-length write closes
    // the descriptor and returns -1, so the caller gets either a complete file or nothing.
    const int fd = memfd_create("virtual-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t written = 0;
    while (written < size) {
        const ssize_t count = write(fd, text + written, size - written);
        if (count <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<size_t>(count);
    }
    return fd;
}

// The first key that makes `keysym` at `level` of the first layout, or 0.
xkb_keycode_t find_keycode(xkb_keymap* keymap, xkb_keysym_t keysym, xkb_level_index_t level) {
    // Scans keycodes in ascending order, so when two keys make the same keysym the lower code
    // wins. Keys with too few levels in layout 0 are skipped before their symbols are asked for.
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last; ++code) {
        if (level >= xkb_keymap_num_levels_for_key(keymap, code, 0))
            continue;
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &symbols);
        for (int i = 0; i < count; ++i)
            if (symbols[i] == keysym)
                return code;
    }
    return 0;
}

}  // namespace

VirtualInput::VirtualInput(const std::string& runtime_dir, const std::string& wayland_display) {
    if (runtime_dir.empty() || wayland_display.empty())
        return;
    // Connects by full socket path, so the test process's own WAYLAND_DISPLAY plays no part.
    display_ = wl_display_connect((runtime_dir + "/" + wayland_display).c_str());
    if (display_ == nullptr)
        return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &VirtualInputListeners::registry, this);
    // The first roundtrip delivers the globals and runs the binds. The output listener can only be
    // added after that, and the second roundtrip then brings the output's mode and scale events.
    wl_display_roundtrip(display_);
    if (output_ != nullptr)
        wl_output_add_listener(output_, &VirtualInputListeners::output, this);
    wl_display_roundtrip(display_);
    // Any missing global leaves ready_ false; the destructor releases whatever was bound.
    if (seat_ == nullptr || pointer_manager_ == nullptr || keyboard_manager_ == nullptr)
        return;

    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager_, seat_);
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager_, seat_);

    xkb_context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (xkb_context_ == nullptr || !send_keymap("us"))
        return;
    // A protocol error raised by any earlier request shows up here and also leaves the object not
    // ready.
    ready_ = wl_display_get_error(display_) == 0;
}

VirtualInput::~VirtualInput() {
    // Devices are destroyed before their managers. The closing roundtrip lets the compositor
    // process the destroy requests before the connection drops.
    if (display_ != nullptr) {
        if (pointer_ != nullptr)
            zwlr_virtual_pointer_v1_destroy(pointer_);
        if (keyboard_ != nullptr)
            zwp_virtual_keyboard_v1_destroy(keyboard_);
        if (pointer_manager_ != nullptr)
            zwlr_virtual_pointer_manager_v1_destroy(pointer_manager_);
        if (keyboard_manager_ != nullptr)
            zwp_virtual_keyboard_manager_v1_destroy(keyboard_manager_);
        if (output_ != nullptr)
            wl_output_destroy(output_);
        if (seat_ != nullptr)
            wl_seat_destroy(seat_);
        if (registry_ != nullptr)
            wl_registry_destroy(registry_);
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
    // The xkb objects are released even when no connection was ever made.
    if (state_ != nullptr)
        xkb_state_unref(state_);
    if (keymap_ != nullptr)
        xkb_keymap_unref(keymap_);
    if (xkb_context_ != nullptr)
        xkb_context_unref(xkb_context_);
}

// Compiles the named layout with the evdev rules and the pc105 model, serialises it to text and
// hands it to the compositor as a memory file whose size counts the terminating NUL. The new
// keymap and a fresh xkb_state replace the old ones only after the keymap was sent. A failure
// therefore keeps the previous layout, and a success resets any modifier state tracked so far.
bool VirtualInput::send_keymap(const char* layout) {
    const xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
    xkb_keymap* keymap =
        xkb_keymap_new_from_names(xkb_context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr)
        return false;
    xkb_state* state = xkb_state_new(keymap);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const int fd = text != nullptr ? keymap_file(text, std::strlen(text) + 1) : -1;
    const size_t size = text != nullptr ? std::strlen(text) + 1 : 0;
    free(text);
    // If either piece is missing, everything made here is freed and keymap_ and state_ are left
    // untouched.
    if (fd < 0 || state == nullptr) {
        if (fd >= 0)
            close(fd);
        if (state != nullptr)
            xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        return false;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<uint32_t>(size));
    // The request carries a duplicate of the descriptor once it is flushed.
    wl_display_roundtrip(display_);
    close(fd);
    if (state_ != nullptr)
        xkb_state_unref(state_);
    if (keymap_ != nullptr)
        xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    return true;
}

bool VirtualInput::set_layout(const std::string& layout) {
    // Nothing is sent before construction has succeeded, and a protocol error caused by the new
    // keymap also counts as failure.
    return ready_ && send_keymap(layout.c_str()) && wl_display_get_error(display_) == 0;
}

namespace {

// told tells a compositor that announced zero values apart from one that announced nothing.
struct RepeatInfo {
    bool told = false;
    int rate = 0;
    int delay = 0;
};

// The keyboard's keymap descriptor is closed unread, so a call of repeat_info leaves no descriptor
// open.
void on_keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}
void on_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void on_leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void on_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void on_modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void on_repeat_info(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    auto* info = static_cast<RepeatInfo*>(data);
    info->told = true;
    info->rate = rate;
    info->delay = delay;
}
const wl_keyboard_listener repeat_listener = {on_keymap, on_enter,     on_leave,
                                              on_key,    on_modifiers, on_repeat_info};

}  // namespace

bool VirtualInput::repeat_info(int* rate, int* delay_ms) {
    // Repeat information comes with a keyboard of a seat of version 4 on.
    if (!ready_ || seat_version_ < 4)
        return false;
    // A second wl_seat is bound to the same global at version 4, so a keyboard made from it
    // receives repeat_info; the seat in seat_ is bound at version 1 and could not receive it. The
    // temporary keyboard and seat are released before returning, and the final flush sends those
    // requests.
    auto* seat =
        static_cast<wl_seat*>(wl_registry_bind(registry_, seat_name_, &wl_seat_interface, 4));
    wl_display_roundtrip(display_);
    wl_keyboard* keyboard = wl_seat_get_keyboard(seat);
    RepeatInfo info;
    wl_keyboard_add_listener(keyboard, &repeat_listener, &info);
    // The keyboard's events arrive during these roundtrips; told stays false when none of them
    // carried repeat_info.
    wl_display_roundtrip(display_);
    wl_display_roundtrip(display_);
    wl_keyboard_release(keyboard);
    wl_seat_destroy(seat);
    wl_display_flush(display_);
    if (!info.told)
        return false;
    *rate = info.rate;
    *delay_ms = info.delay;
    return true;
}

// Integer division of pixels by scale: a mode 2560 pixels wide at scale 2 gives 1280. Both sizes
// stay 0 until a current mode has been seen.
int VirtualInput::layout_width() const {
    return mode_width_ / scale_;
}

int VirtualInput::layout_height() const {
    return mode_height_ / scale_;
}

void VirtualInput::sync() {
    wl_display_flush(display_);
    wl_display_roundtrip(display_);
}

// Timestamps for the device events: milliseconds of the monotonic clock, truncated to 32 bits like
// the protocol's time fields.
unsigned VirtualInput::now_ms() const {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void VirtualInput::move_to(double x, double y) {
    if (!ready_)
        return;
    // Pick up a change of mode or scale made since the last call.
    wl_display_roundtrip(display_);
    const int width = layout_width();
    const int height = layout_height();
    // Without a known mode the call is dropped, since there is no extent to scale against.
    if (width <= 0 || height <= 0)
        return;
    // The position is a fraction of the layout: counting in 1/256 keeps
    // fractional targets exact, as wl_fixed does.
    constexpr double kSteps = 256.0;
    // Worked example: x = 123.75 on a layout 1280 wide sends 31680 out of 327680, which maps back
    // to exactly 123.75. An x of 1280 or more is clamped to 1279.99609375 and sent as 327679, so
    // the point stays on the output, and negative values become 0.
    const auto along = [&](double value, int extent) {
        const double clamped = std::fmin(std::fmax(value, 0.0), extent - 1.0 / kSteps);
        return static_cast<uint32_t>(std::lround(clamped * kSteps));
    };
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, now_ms(), along(x, width), along(y, height),
                                            static_cast<uint32_t>(width * kSteps),
                                            static_cast<uint32_t>(height * kSteps));
    zwlr_virtual_pointer_v1_frame(pointer_);
    sync();
}

void VirtualInput::button(int button, bool press) {
    if (!ready_)
        return;
    // Any button number other than 1, 2 or 3 sends nothing.
    uint32_t code = 0;
    switch (button) {
        case 1:
            code = BTN_LEFT;
            break;
        case 2:
            code = BTN_MIDDLE;
            break;
        case 3:
            code = BTN_RIGHT;
            break;
        default:
            return;
    }
    zwlr_virtual_pointer_v1_button(
        pointer_, now_ms(), code,
        press ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    sync();
}

void VirtualInput::wheel(int notches) {
    if (!ready_ || notches == 0)
        return;
    // One notch of a mouse wheel is 15 units, the value libinput reports.
    const int steps = -notches;
    zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
    // Example: wheel(3) sends the wheel source, then a discrete step of -3 with a value of -45 on
    // the vertical axis, all closed by one frame.
    zwlr_virtual_pointer_v1_axis_discrete(pointer_, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * steps), steps);
    zwlr_virtual_pointer_v1_frame(pointer_);
    sync();
}

bool VirtualInput::key(const std::string& keysym_name, bool press) {
    if (!ready_)
        return false;
    // An exact name is tried first, then a case-insensitive match, so a name that differs only in
    // case still resolves when no keysym has it exactly.
    xkb_keysym_t keysym = xkb_keysym_from_name(keysym_name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(keysym_name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol)
        return false;
    // Level 0 is searched before level 1, so "s" gets its unshifted key. A keysym that the header
    // says only a shifted key makes, such as "plus", is found at level 1, but Shift is not sent
    // unless the caller pressed it.
    xkb_keycode_t code = find_keycode(keymap_, keysym, 0);
    if (code == 0)
        code = find_keycode(keymap_, keysym, 1);
    if (code == 0)
        return false;
    // The local xkb_state tracks presses, so after Shift_L goes down the modifiers request below
    // carries Shift as depressed. That request is sent after every key, whether or not it is a
    // modifier.
    xkb_state_update_key(state_, code, press ? XKB_KEY_DOWN : XKB_KEY_UP);
    // xkb numbers keys 8 above the kernel's codes, which the protocol carries.
    zwp_virtual_keyboard_v1_key(
        keyboard_, now_ms(), code - 8,
        press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    zwp_virtual_keyboard_v1_modifiers(
        keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
    sync();
    return true;
}

}  // namespace test_support
