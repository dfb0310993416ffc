#include "windowing/input/window_procedure.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "windowing/frame.h"
#include "windowing/input/events.h"
#include "windowing/input/input_state.h"

namespace Orv {
namespace Input {

std::map<int, MenuEntry>* menu_registry = nullptr;

namespace {

int low_signed(Platform::LParam value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

int high_signed(Platform::LParam value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}

Frame::FrameBase* frame_of(Platform::WindowHandle window) {
    if (Frame::frame_registry == nullptr)
        return nullptr;
    auto found = Frame::frame_registry->find(window);
    return found != Frame::frame_registry->end() ? found->second : nullptr;
}

// A handler may delete its frame; state is touched afterwards only if the
// frame is still there.
bool still_alive(Platform::WindowHandle window, const Frame::FrameBase* frame) {
    return frame_of(window) == frame;
}

int scaled_limit(int value) {
    long long scaled = static_cast<long long>(value) * 1024;
    if (scaled > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (scaled < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

Platform::LParam client_point(Point at) {
    return static_cast<Platform::LParam>(
        static_cast<std::uint32_t>(static_cast<std::uint16_t>(at.x)) |
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(at.y)) << 16));
}

// The releases of whatever is held when the window loses the keyboard, or is
// hidden, go to another window or nowhere; without them a key or button
// would stay down until pressed and released here again. Each one goes
// through the window procedure as the real release would, so the state and
// the handlers see the same.
void release_everything_held(Platform::WindowHandle window, const InputState& input) {
    using namespace Platform;
    std::vector<int> keys;
    for (const auto& [key, down] : input.keys) {
        if (down)
            keys.push_back(key);
    }
    const std::uint32_t button_ups[3] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    std::vector<std::uint32_t> buttons;
    for (int i = 0; i < 3; ++i) {
        if (input.buttons[i])
            buttons.push_back(button_ups[i]);
    }
    const LParam at = client_point(input.position);
    // Repeat count 1, was down, being released.
    const LParam key_up = 1 | (LParam(1) << 30) | (LParam(1) << 31);
    // A handler may delete the frame, and the state with it: only the copies
    // above are read from here on.
    for (int key : keys)
        window_procedure(window, WM_KEYUP, static_cast<WParam>(static_cast<std::uint32_t>(key)),
                         key_up);
    for (std::uint32_t up : buttons)
        window_procedure(window, up, 0, at);
}

}  // namespace

Platform::LResult window_procedure(Platform::WindowHandle window, std::uint32_t message,
                                   Platform::WParam first, Platform::LParam second) {
    using namespace Platform;
    Frame::FrameBase* frame = frame_of(window);
    if (frame == nullptr)
        return def_window_proc(window, message, first, second);
    InputState& input = *frame->input;
    switch (message) {
        case WM_MOVE: {
            int x = low_signed(second), y = high_signed(second);
            frame->position = {x, y};
            Events::EventFrameMove(x, y).dispatch(frame);
            return 0;
        }
        case WM_SIZE: {
            int width = static_cast<int>(second & 0xFFFF);
            int height = static_cast<int>((second >> 16) & 0xFFFF);
            switch (first) {
                case SIZE_RESTORED:
                    break;
                case SIZE_MINIMIZED:
                    Events::EventFrameMinimize().dispatch(frame);
                    break;
                case SIZE_MAXIMIZED:
                case SIZE_MAXSHOW:
                case SIZE_MAXHIDE:
                    Events::EventFrameMaximize().dispatch(frame);
                    break;
                default:
                    return 0;
            }
            if (!still_alive(window, frame))
                return 0;
            frame->size = {width, height};
            Events::EventFrameResize(width, height).dispatch(frame);
            return 0;
        }
        case WM_CLOSE:
            Events::EventFrameClose().dispatch(frame);
            return 0;
        case WM_DESTROY:
            // The window went away without the frame's say. It cannot come
            // back, so the application hears it as the strongest close
            // request; the frame object lives on until its owner deletes it.
            frame->native_window->destroyed = true;
            Events::EventFrameClose().dispatch(frame);
            return 0;
        case WM_GETMINMAXINFO: {
            // Only the tracking limit is raised, so that a size set by the
            // program may exceed the screen; the maximised size stays the
            // system's, or the maximise button would make the window about a
            // thousand screens wide.
            auto* info = reinterpret_cast<MinMaxInfo*>(second);
            if (info != nullptr) {
                info->max_track_size.x = scaled_limit(info->max_track_size.x);
                info->max_track_size.y = scaled_limit(info->max_track_size.y);
            }
            return 0;
        }
        case WM_KEYDOWN: {
            int key = static_cast<int>(static_cast<std::uint32_t>(first));
            input.keys[key] = true;
            Events::EventKeyDown(key).dispatch(frame);
            return 0;
        }
        case WM_KEYUP: {
            int key = static_cast<int>(static_cast<std::uint32_t>(first));
            input.keys[key] = false;
            Events::EventKeyUp(key).dispatch(frame);
            return 0;
        }
        case WM_COMMAND: {
            int id = static_cast<int>(static_cast<std::uint32_t>(first));
            MenuEntry entry;
            if (menu_registry != nullptr)
                entry = (*menu_registry)[id];
            Events::EventFrameMenuItem(entry.first, entry.second).dispatch(frame);
            return 0;
        }
        case WM_MOUSEMOVE: {
            int x = low_signed(second), y = high_signed(second);
            input.previous_position = input.position;
            input.position = {x, y};
            input.delta = {x - input.previous_position.x, y - input.previous_position.y};
            Events::EventMouseMove(x, y, input.delta.x, input.delta.y).dispatch(frame);
            if (still_alive(window, frame))
                input.delta = {0, 0};
            return 0;
        }
        case WM_LBUTTONDOWN:
            input.buttons[0] = true;
            Events::EventMouseButtonLeftDown().dispatch(frame);
            return 0;
        case WM_LBUTTONUP:
            input.buttons[0] = false;
            Events::EventMouseButtonLeftUp().dispatch(frame);
            return 0;
        case WM_RBUTTONDOWN:
            input.buttons[2] = true;
            Events::EventMouseButtonRightDown().dispatch(frame);
            return 0;
        case WM_RBUTTONUP:
            input.buttons[2] = false;
            Events::EventMouseButtonRightUp().dispatch(frame);
            return 0;
        case WM_MBUTTONDOWN:
            input.buttons[1] = true;
            Events::EventMouseButtonMiddleDown().dispatch(frame);
            return 0;
        case WM_MBUTTONUP:
            input.buttons[1] = false;
            Events::EventMouseButtonMiddleUp().dispatch(frame);
            return 0;
        case WM_KILLFOCUS:
            release_everything_held(window, input);
            // The system's own handling of the focus loss follows, as for any
            // message the frame does not take for itself.
            return def_window_proc(window, message, first, second);
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            // The wheel delta is multiplied by 120, not divided: one notch is 14400.
            int delta =
                static_cast<std::int16_t>(static_cast<std::uint16_t>((first >> 16) & 0xFFFF));
            int amount = delta * WHEEL_DELTA;
            input.scroll = message == WM_MOUSEWHEEL ? Point{0, amount} : Point{amount, 0};
            Events::EventMouseScroll(input.scroll.x, input.scroll.y).dispatch(frame);
            if (still_alive(window, frame))
                input.scroll = {0, 0};
            return 0;
        }
        // Straight to the frame's hooks: these are no input, and the
        // catch-all input handler must not see a held drag twice.
        case WM_GLCONTEXTLOST:
            if (frame->context_lost)
                return 0;
            frame->context_lost = true;
            frame->on_context_lost();
            return 0;
        case WM_GLCONTEXTRESTORED:
            if (!frame->context_lost)
                return 0;
            frame->context_lost = false;
            frame->on_context_restored();
            return 0;
        default:
            return def_window_proc(window, message, first, second);
    }
}

}  // namespace Input

}  // namespace Orv
