/*
 * Implements the base window class applications derive from. Construction makes the frame's input
 * state and native window, then registers the frame under its window handle in frame_registry.
 * Size and position changes store the client rectangle and convert it to outer window bounds for
 * the platform; show-state changes take a platform command from a table indexed by current and
 * requested state. Drawing goes through redraw, which calls the overridable draw and then
 * swap_buffers, and is skipped while the GL context is lost.
 */
#include "windowing/frame.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "math/assert_warn.h"
#include "windowing/input/events.h"
#include "windowing/input/input_state.h"

namespace Orv::Frame {

std::map<Platform::WindowHandle, FrameBase*>* frame_registry = nullptr;

namespace {

// Same marks a request for the state already held and None a move with no command; Hide and Show
// carry out the change.
enum class Command { Same, None, Hide, Show };

// Table rows and columns follow ShowState's values 0 to 4: a MINIMIZED frame (row 2) asked to be
// SHOWN (column 0) gets SW_RESTORE, and every RESERVED row or column is None. `command` is read
// only for Show entries.
struct ShowCommand {
    Command kind;
    int command;
};

// By current state (rows) and requested state (columns). A hidden frame asked
// to maximize is shown maximized; a minimized or maximized one asked to hide
// is hidden, as in the rest of those columns.
const ShowCommand kShowCommands[5][5] = {
    {{Command::Same, 0},
     {Command::Hide, 0},
     {Command::Show, Platform::SW_MINIMIZE},
     {Command::Show, Platform::SW_MAXIMIZE},
     {Command::None, 0}},
    {{Command::Show, Platform::SW_SHOW},
     {Command::Same, 0},
     {Command::Show, Platform::SW_SHOWMINNOACTIVE},
     {Command::Show, Platform::SW_MAXIMIZE},
     {Command::None, 0}},
    {{Command::Show, Platform::SW_RESTORE},
     {Command::Hide, 0},
     {Command::Same, 0},
     {Command::Show, Platform::SW_MAXIMIZE},
     {Command::None, 0}},
    {{Command::Show, Platform::SW_RESTORE},
     {Command::Hide, 0},
     {Command::Show, Platform::SW_MINIMIZE},
     {Command::Same, 0},
     {Command::None, 0}},
    {{Command::None, 0},
     {Command::None, 0},
     {Command::None, 0},
     {Command::None, 0},
     {Command::None, 0}},
};

// Bounds a state before it indexes the 5×5 table, so a value cast from an int outside 0..4 cannot
// index past it.
bool valid_state(int state) {
    return state >= SHOWN && state <= RESERVED;
}

}  // namespace

FrameBase::FrameBase(FrameBase* parent, const Flags::Style& style, const Flags::Button& buttons)
    : size{118, 33}, position{0, 0}, show_state(HIDDEN), input(nullptr), native_window(nullptr) {
    input = new Input::InputState();
    // A child's window is parented to its parent's native window, which must already exist.
    native_window = new NativeWindow(style, buttons,
                                     parent != nullptr ? parent->native_window->window : nullptr,
                                     position.x, position.y, size.width, size.height);
    // Without the registry the frame is still built but never registered.
    assert_warn(frame_registry != nullptr, "Orv::init must run before a frame is made!");
    if (frame_registry != nullptr)
        (*frame_registry)[native_window->window] = this;
}

// Both objects were made in the constructor and belong to the frame.
FrameBase::~FrameBase() {
    delete native_window;
    delete input;
}

void FrameBase::on_frame_resize(const Input::Events::EventFrameResize&) {}
void FrameBase::on_frame_move(const Input::Events::EventFrameMove&) {}
void FrameBase::on_frame_maximize(const Input::Events::EventFrameMaximize&) {}
void FrameBase::on_frame_minimize(const Input::Events::EventFrameMinimize&) {}
void FrameBase::on_frame_close(const Input::Events::EventFrameClose&) {}
void FrameBase::on_frame_menu_item(const Input::Events::EventFrameMenuItem&) {}
void FrameBase::on_frame_event(const Input::Events::EventFrameBase&) {}
void FrameBase::on_mouse_move(const Input::Events::EventMouseMove&) {}
void FrameBase::on_mouse_scroll(const Input::Events::EventMouseScroll&) {}
void FrameBase::on_mouse_right_up(const Input::Events::EventMouseButtonRightUp&) {}
void FrameBase::on_mouse_right_down(const Input::Events::EventMouseButtonRightDown&) {}
void FrameBase::on_mouse_right(const Input::Events::EventMouseButtonRightBase&) {}
void FrameBase::on_mouse_middle_up(const Input::Events::EventMouseButtonMiddleUp&) {}
void FrameBase::on_mouse_middle_down(const Input::Events::EventMouseButtonMiddleDown&) {}
void FrameBase::on_mouse_middle(const Input::Events::EventMouseButtonMiddleBase&) {}
void FrameBase::on_mouse_left_up(const Input::Events::EventMouseButtonLeftUp&) {}
void FrameBase::on_mouse_left_down(const Input::Events::EventMouseButtonLeftDown&) {}
void FrameBase::on_mouse_left(const Input::Events::EventMouseButtonLeftBase&) {}
void FrameBase::on_mouse_button(const Input::Events::EventMouseButtonBase&) {}
void FrameBase::on_mouse_event(const Input::Events::EventMouseBase&) {}
void FrameBase::on_key_up(const Input::Events::EventKeyUp&) {}
void FrameBase::on_key_down(const Input::Events::EventKeyDown&) {}
void FrameBase::on_key_event(const Input::Events::EventKeyBase&) {}
void FrameBase::on_event(const Input::Events::EventBase&) {}
void FrameBase::on_context_lost() {}
void FrameBase::on_context_restored() {}
void FrameBase::draw() {}

void FrameBase::set_title(const std::string& text) {
    std::u16string wide;
    for (char c : text)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    Platform::set_window_text(native_window->window, wide.c_str());
}

float FrameBase::pixel_scale() const {
    const std::uint32_t dpi = Platform::get_dpi_for_window(native_window->window);
    // 96 DPI is 100 % scaling, so 144 DPI gives 144 / 96 = 1.5; a reported 0 falls back to 1.
    return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

void FrameBase::set_size(int width, int height) {
    // A size below 1 only warns; it is still stored and applied.
    assert_warn(width >= 1 && height >= 1, "Frame size must be positive (got (%d,%d))!", width,
                height);
    size = {width, height};
    place_window();
}

void FrameBase::set_position(int x, int y) {
    position = {x, y};
    place_window();
}

// adjust_window_rect grows the client rectangle by the frame the window style adds (no menu), and
// move_window takes the resulting outer origin and extent without a repaint request.
void FrameBase::place_window() {
    // Any int may be asked for: edges and extents are formed wide and held inside int, and the
    // platform clamps what it cannot show.
    auto clamped = [](long long value) {
        return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    };
    // Example: x of 2147483600 with width 100 gives a right edge of 2147483700 in 64 bits, clamped
    // to 2147483647.
    Platform::Rect rect = {position.x, position.y,
                           clamped(static_cast<long long>(position.x) + size.width),
                           clamped(static_cast<long long>(position.y) + size.height)};
    Platform::adjust_window_rect(&rect,
                                 static_cast<std::uint32_t>(Platform::get_window_long(
                                     native_window->window, Platform::GWL_STYLE)),
                                 false);
    Platform::move_window(native_window->window, rect.left, rect.top,
                          clamped(static_cast<long long>(rect.right) - rect.left),
                          clamped(static_cast<long long>(rect.bottom) - rect.top), false);
}

// Runs the table's command at once or as a blend lasting blend_ms milliseconds, then records the
// requested state, even for Same or None entries, which issue no command.
void FrameBase::set_show_state(ShowState state, int blend_ms) {
    assert_warn(blend_ms >= 0, "Blending time must be nonnegative!");
    // An out-of-range state is treated like the reserved one.
    int from = valid_state(show_state) ? show_state : RESERVED;
    int to = valid_state(state) ? state : RESERVED;
    const ShowCommand& entry = kShowCommands[from][to];
    assert_warn(entry.kind != Command::Same, "Implementation error!");
    assert_warn(entry.kind != Command::None, "Not implemented!");
    Platform::WindowHandle window = native_window->window;
    if (entry.kind == Command::Hide) {
        if (blend_ms != 0) {
            // Blending fades the window out; a blend of 0 hides it at once.
            Platform::animate_window(window, static_cast<std::uint32_t>(blend_ms),
                                     Platform::AW_HIDE | Platform::AW_BLEND);
        } else {
            Platform::show_window(window, Platform::SW_HIDE);
        }
    } else if (entry.kind == Command::Show) {
        if (blend_ms != 0) {
            Platform::animate_window(
                window, static_cast<std::uint32_t>(blend_ms),
                static_cast<std::uint32_t>(entry.command) | Platform::AW_BLEND);
        } else {
            // With no blend, the table's command goes straight to the plain show call.
            Platform::show_window(window, entry.command);
        }
    }
    show_state = state;
}

void FrameBase::swap_buffers() {
    // A destroyed window is not swapped, so a redraw after close reaches no device context.
    if (native_window->destroyed)
        return;
    // Blocks until the GL has completed every queued command before the swap.
    glFinish();
    // Shared by all frames: only the process's first swap traces startup, once before and once
    // after it.
    static bool first = true;
    if (first)
        Platform::trace_startup("first frame drawn");
    Platform::swap_buffers(native_window->device_context);
    if (first) {
        Platform::trace_startup("first frame");
        first = false;
    }
}

void FrameBase::redraw(bool swap) {
    if (context_lost)
        return;
    draw();
    // With swap false, draw's result is left for the caller to present.
    if (swap)
        swap_buffers();
}

}  // namespace Orv::Frame
