#pragma once

// A pointer and a keyboard that a test drives through the compositor, as if
// they were devices of its seat.

#include <xkbcommon/xkbcommon.h>

#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_output;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace test_support {

// A virtual pointer and keyboard on the compositor's first seat, made
// through the wlroots virtual-pointer and virtual-keyboard protocols. Each
// call reaches the compositor before it returns (flush and roundtrip); what
// the client then receives is up to the client's own event loop.
class VirtualInput {
public:
    // Connects to `wayland_display` (a socket name such as "wayland-1") in
    // `runtime_dir`.
    VirtualInput(const std::string& runtime_dir, const std::string& wayland_display);
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    // True when both devices exist and the keymap was sent.
    bool ready() const { return ready_; }

    // Moves the pointer to (x, y) in layout logical coordinates, the ones of
    // sway's tree; fractions are kept to 1/256.
    void move_to(double x, double y);

    // Presses or releases a button: 1 left, 2 middle, 3 right.
    void button(int button, bool press);

    // Turns the wheel by `notches`; positive turns it away from the user,
    // which scrolls up (a negative value on the vertical axis).
    void wheel(int notches);

    // Presses or releases the key that makes the keysym named `keysym_name`
    // ("Escape", "Shift_L", "s", "Prior", "KP_Add", ...) in the "us" layout,
    // without or with Shift; false when no key makes it. A keysym that only
    // a shifted key makes ("plus", "S") needs Shift pressed by the caller.
    bool key(const std::string& keysym_name, bool press);

    // Makes the keyboard's keymap the xkeyboard-config layout of that name
    // ("de", "se"), which the compositor passes on to its clients; key()
    // then finds keys in it. False when it cannot be made.
    bool set_layout(const std::string& layout);

    // The key repeat the compositor announces to clients of the seat; false
    // when it announced none.
    bool repeat_info(int* rate, int* delay_ms);

    // The layout's logical size, from the output's mode and scale.
    int layout_width() const;
    int layout_height() const;

private:
    friend struct VirtualInputListeners;

    void sync();
    bool send_keymap(const char* layout);
    unsigned now_ms() const;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t seat_name_ = 0;
    uint32_t seat_version_ = 0;
    wl_output* output_ = nullptr;
    int mode_width_ = 0;  // current mode of the output, in pixels
    int mode_height_ = 0;
    int scale_ = 1;
    zwlr_virtual_pointer_manager_v1* pointer_manager_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboard_manager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    xkb_context* xkb_context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    bool ready_ = false;
};

}  // namespace test_support
