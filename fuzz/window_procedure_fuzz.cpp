// Feeds a real frame, whose window lives on the X server named by $DISPLAY, with random message
// sequences: messages handed straight to the window procedure (any number, any parameters, sizes
// of 0 and 65535, positions far off-screen), requests that go through the window system and come
// back as messages (moves, resizes, show states, fake pointer and key input, close requests), and
// handlers that call back into their frame or delete it. Each handler checks the input state it
// is handed; each direct message checks the handlers it reached and their order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/hooks.h"
#include "windowing/frame.h"
#include "windowing/input/events.h"
#include "windowing/input/input_state.h"
#include "windowing/input/window_procedure.h"
#include "windowing/orv.h"

namespace {

using namespace Orv::Input::Events;
using Orv::Input::InputState;
using Orv::Input::is_key_down;

// Aborts on a broken property so that the fuzzer records the input as a crash; the message names
// the check that failed.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "window procedure property broken: %s\n", what);
        std::abort();
    }
}

// What the handlers of the next chain do with the frame, set by arm. delete_frame is carried out
// by finish in the last handler; the other four are run once by on_event as a call back into the
// frame.
enum class Action { none, delete_frame, set_size, set_position, set_show_state, set_title };

class FuzzFrame;
// The one frame that all steps act on. It outlives single inputs and is set to null whenever it is
// deleted, so the code after a message can tell it is gone.
FuzzFrame* frame = nullptr;

// Logs which handlers each message reaches and checks, inside each handler, the values the frame
// and its input state hold during delivery. It can also be armed to call back into itself or to
// delete itself mid-chain.
class FuzzFrame : public Orv::Frame::FrameBase {
public:
    FuzzFrame()
        : FrameBase(
              nullptr,
              Orv::Flags::Style::BORDER | Orv::Flags::Style::TITLE | Orv::Flags::Style::RESIZABLE,
              Orv::Flags::Button::CLOSE | Orv::Flags::Button::MINIMIZE |
                  Orv::Flags::Button::MAXIMIZE) {}

    // Handler names reached by the current direct message, outside callbacks.
    std::vector<std::string> log;
    // What the next handler does: deletes the frame when it is the last one of its event, or
    // calls back into the frame from the first one.
    Action action = Action::none;
    // Arguments of the armed call. set_size takes width and height, and set_position takes x and
    // y. set_show_state takes the state in action_a, and set_title takes a title length of
    // action_a & 63, so 70 gives 6 characters.
    int action_a = 0;
    int action_b = 0;
    // True while on_event runs the armed call. Handlers reached from inside that call are not
    // logged and may not delete the frame.
    bool in_callback = false;
    // A callback of the current chain may have moved or resized the frame after the event's own
    // values were recorded.
    bool callback_in_chain = false;
    // Counts the armed calls that have run; direct_message compares it across one message to skip
    // checks of values a callback may have overwritten.
    int callbacks_run = 0;
    // Inside one of the frame's own calls (set_show_state records its state after the
    // platform's synchronous messages), where its handlers may not delete it.
    bool in_frame_call = false;

    // Inside the callback, the events carry the values the callback just set. Outside it, the
    // event values hold only if no callback ran earlier in the same chain.
    bool own_values_stand() const { return in_callback || !callback_in_chain; }

    // Only the handlers of the message itself are logged, so events raised by a callback's nested
    // calls do not lengthen the chain compared with expected_chain.
    void note(const char* name) {
        if (!in_callback)
            log.push_back(name);
    }

    // The last handler of every chain; true when the frame is gone.
    bool finish() {
        // Deletion is refused inside a callback or inside one of the frame's own calls, because
        // the running code still uses the frame afterwards. The action stays armed for a later
        // chain.
        if (action != Action::delete_frame || in_callback || in_frame_call)
            return false;
        // The action is cleared before deleting. Every handler calls finish as its last step, so
        // nothing touches the object after this.
        action = Action::none;
        frame = nullptr;
        delete this;
        return true;
    }

    void on_event(const EventBase&) override {
        note("event");
        // A first handler that is not nested starts a fresh chain, so a callback's effect is
        // forgotten once a new message arrives.
        if (!in_callback)
            callback_in_chain = false;
        if (action == Action::none || action == Action::delete_frame || in_callback)
            return;
        Action a = action;
        // Cleared before the call, so the events that the call raises find nothing armed and the
        // call runs only once.
        action = Action::none;
        in_callback = true;
        callback_in_chain = true;
        ++callbacks_run;
        switch (a) {
            case Action::set_size:
                set_size(action_a, action_b);
                break;
            case Action::set_position:
                set_position(action_a, action_b);
                break;
            case Action::set_show_state:
                set_show_state(static_cast<Orv::Frame::ShowState>(action_a), 0);
                break;
            case Action::set_title:
                set_title(std::string(static_cast<std::size_t>(action_a & 63), 'x'));
                break;
            default:
                break;
        }
        in_callback = false;
    }

    void on_frame_event(const EventFrameBase&) override { note("frame"); }
    void on_mouse_event(const EventMouseBase&) override { note("mouse"); }
    void on_mouse_button(const EventMouseButtonBase&) override { note("button"); }
    void on_key_event(const EventKeyBase&) override { note("key"); }

    void on_frame_resize(const EventFrameResize& e) override {
        note("resize");
        // The frame must store the new size before its handlers run, so a handler reading size
        // sees the event's values.
        if (own_values_stand())
            require(size.width == e.width && size.height == e.height,
                    "resize: size recorded first");
        // Width and height must come from unsigned 16-bit halves of the parameter, so each lies in
        // 0..65535 whatever the fuzzed value.
        require(e.width >= 0 && e.width <= 65535 && e.height >= 0 && e.height <= 65535,
                "resize: unsigned 16-bit halves");
        finish();
    }
    void on_frame_move(const EventFrameMove& e) override {
        note("move");
        if (own_values_stand())
            require(position.x == e.x && position.y == e.y, "move: position recorded first");
        // Positions are signed halves: a half of 0xFFFF must read as -1, not 65535.
        require(e.x >= -32768 && e.x <= 32767 && e.y >= -32768 && e.y <= 32767,
                "move: signed 16-bit halves");
        finish();
    }
    void on_frame_maximize(const EventFrameMaximize&) override { note("maximize"); }
    void on_frame_minimize(const EventFrameMinimize&) override { note("minimize"); }
    void on_frame_close(const EventFrameClose&) override {
        note("close");
        finish();
    }
    void on_frame_menu_item(const EventFrameMenuItem& e) override {
        note("menu");
        // direct_message looks up the WM_COMMAND identifier in the menu registry beforehand; an
        // unregistered identifier expects two null pointers.
        require(e.first == expected_menu_first && e.second == expected_menu_second,
                "menu: values from the registry");
        finish();
    }
    void on_mouse_move(const EventMouseMove& e) override {
        note("mouse_move");
        const InputState& in = *input;
        // The frame's input state must already hold the new position while the event is delivered.
        require(in.position.x == e.x && in.position.y == e.y, "mouse move: position");
        require(in.delta.x == e.dx && in.delta.y == e.dy, "mouse move: delta during delivery");
        // During delivery, the delta equals both the event's dx, dy and position minus previous
        // position. For example, a previous x of 10 and a new x of 4 give a dx of -6.
        require(in.position.x - in.previous_position.x == e.dx &&
                    in.position.y - in.previous_position.y == e.dy,
                "mouse move: delta is position minus previous position");
        finish();
    }
    void on_mouse_scroll(const EventMouseScroll& e) override {
        note("scroll");
        const InputState& in = *input;
        // Scroll values live in the input state only during their event; direct_message checks
        // that they read zero once it is over.
        require(in.scroll.x == e.x && in.scroll.y == e.y, "scroll: state during delivery");
        // Each wheel message fills one axis, and any fuzzed amount must arrive as a whole multiple
        // of 120.
        require(e.x == 0 || e.y == 0, "scroll: one axis at a time");
        require(e.x % 120 == 0 && e.y % 120 == 0, "scroll: a whole number of wheel deltas");
        finish();
    }
    void on_mouse_left(const EventMouseButtonLeftBase&) override { note("left"); }
    void on_mouse_middle(const EventMouseButtonMiddleBase&) override { note("middle"); }
    void on_mouse_right(const EventMouseButtonRightBase&) override { note("right"); }
    void on_mouse_left_down(const EventMouseButtonLeftDown&) override {
        note("left_down");
        // Button index 0 is left, 1 is middle and 2 is right, as in expected_chain.
        require(input->buttons[0], "left down: button held during delivery");
        finish();
    }
    void on_mouse_left_up(const EventMouseButtonLeftUp&) override {
        note("left_up");
        require(!input->buttons[0], "left up: button released during delivery");
        finish();
    }
    void on_mouse_middle_down(const EventMouseButtonMiddleDown&) override {
        note("middle_down");
        require(input->buttons[1], "middle down: button held during delivery");
        finish();
    }
    void on_mouse_middle_up(const EventMouseButtonMiddleUp&) override {
        note("middle_up");
        require(!input->buttons[1], "middle up: button released during delivery");
        finish();
    }
    void on_mouse_right_down(const EventMouseButtonRightDown&) override {
        note("right_down");
        require(input->buttons[2], "right down: button held during delivery");
        finish();
    }
    void on_mouse_right_up(const EventMouseButtonRightUp&) override {
        note("right_up");
        require(!input->buttons[2], "right up: button released during delivery");
        finish();
    }
    void on_key_down(const EventKeyDown& e) override {
        note("key_down");
        require(is_key_down(input, e.key), "key down: key held during delivery");
        finish();
    }
    void on_key_up(const EventKeyUp& e) override {
        note("key_up");
        require(!is_key_down(input, e.key), "key up: key released during delivery");
        finish();
    }

    void* expected_menu_first = nullptr;
    void* expected_menu_second = nullptr;
};

// The handlers a message handled by the window procedure reaches, in order.
std::vector<std::string> expected_chain(std::uint32_t message, Platform::WParam first,
                                        const InputState& held) {
    using namespace Platform;
    // Each chain runs from the most general handler down: on_event, then the category handler,
    // then the specific ones. Messages not listed, such as WM_PAINT or WM_GETMINMAXINFO, reach no
    // handler.
    switch (message) {
        // held is the input state from before the message, so losing focus releases exactly what
        // was down then. For example, one held key and the right button give event, key, key_up,
        // then event, mouse, button, right, right_up.
        case WM_KILLFOCUS: {
            // Every key still held is released, in key order, then the buttons left to right.
            std::vector<std::string> out;
            for (const auto& [key, down] : held.keys) {
                if (down)
                    out.insert(out.end(), {"event", "key", "key_up"});
            }
            const char* const sides[3][2] = {
                {"left", "left_up"}, {"middle", "middle_up"}, {"right", "right_up"}};
            for (int i = 0; i < 3; ++i) {
                if (held.buttons[i])
                    out.insert(out.end(), {"event", "mouse", "button", sides[i][0], sides[i][1]});
            }
            return out;
        }
        case WM_MOVE:
            return {"event", "frame", "move"};
        case WM_SIZE:
            // first is the size code. Minimize and maximize are followed by a resize, and an
            // unknown code reaches no handler.
            switch (first) {
                case SIZE_RESTORED:
                    return {"event", "frame", "resize"};
                case SIZE_MINIMIZED:
                    return {"event", "frame", "minimize", "event", "frame", "resize"};
                case SIZE_MAXIMIZED:
                case SIZE_MAXSHOW:
                case SIZE_MAXHIDE:
                    return {"event", "frame", "maximize", "event", "frame", "resize"};
                default:
                    return {};
            }
        case WM_CLOSE:
        case WM_DESTROY:  // a window gone without the frame's say is heard as a close
            return {"event", "frame", "close"};
        case WM_KEYDOWN:
            return {"event", "key", "key_down"};
        case WM_KEYUP:
            return {"event", "key", "key_up"};
        case WM_COMMAND:
            return {"event", "menu"};
        case WM_MOUSEMOVE:
            return {"event", "mouse", "mouse_move"};
        case WM_LBUTTONDOWN:
            return {"event", "mouse", "button", "left", "left_down"};
        case WM_LBUTTONUP:
            return {"event", "mouse", "button", "left", "left_up"};
        case WM_MBUTTONDOWN:
            return {"event", "mouse", "button", "middle", "middle_down"};
        case WM_MBUTTONUP:
            return {"event", "mouse", "button", "middle", "middle_up"};
        case WM_RBUTTONDOWN:
            return {"event", "mouse", "button", "right", "right_down"};
        case WM_RBUTTONUP:
            return {"event", "mouse", "button", "right", "right_up"};
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return {"event", "mouse", "scroll"};
        default:
            return {};
    }
}

// Expected value of a size limit after WM_GETMINMAXINFO: the value times 1024 in 64-bit
// arithmetic, clamped to int. For example, 3000000 gives 3072000000, which is clamped to
// 2147483647, while -5 gives -5120.
int scaled(int value) {
    long long s = static_cast<long long>(value) * 1024;
    if (s > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (s < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(s);
}

// Identifiers picked half the time: the handled messages, plus others such as WM_PAINT and WM_QUIT
// that must reach no handler.
const std::uint32_t kMessages[] = {
    Platform::WM_MOVE,          Platform::WM_SIZE,        Platform::WM_CLOSE,
    Platform::WM_GETMINMAXINFO, Platform::WM_KEYDOWN,     Platform::WM_KEYUP,
    Platform::WM_COMMAND,       Platform::WM_MOUSEMOVE,   Platform::WM_LBUTTONDOWN,
    Platform::WM_LBUTTONUP,     Platform::WM_RBUTTONDOWN, Platform::WM_RBUTTONUP,
    Platform::WM_MBUTTONDOWN,   Platform::WM_MBUTTONUP,   Platform::WM_MOUSEWHEEL,
    Platform::WM_MOUSEHWHEEL,   Platform::WM_NULL,        Platform::WM_CREATE,
    Platform::WM_DESTROY,       Platform::WM_SETFOCUS,    Platform::WM_KILLFOCUS,
    Platform::WM_PAINT,         Platform::WM_SHOWWINDOW,  Platform::WM_QUIT,
};

// A 16-bit half, biased towards the values at the ends of its range.
std::uint16_t half(FuzzedDataProvider& in) {
    // The ends of both the signed and the unsigned reading of a half, and their neighbours.
    static const std::uint16_t special[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0xFFFE, 1024, 768};
    if (in.ConsumeBool())
        return in.PickValueInArray(special);
    return in.ConsumeIntegral<std::uint16_t>();
}

// A width or height for set_size: half the time an extreme, including negatives and the int
// limits, otherwise 0 to 2048.
int extent(FuzzedDataProvider& in) {
    static const int special[] = {0,
                                  1,
                                  -1,
                                  65535,
                                  65536,
                                  32767,
                                  32768,
                                  -65535,
                                  std::numeric_limits<int>::max(),
                                  std::numeric_limits<int>::min()};
    if (in.ConsumeBool())
        return in.PickValueInArray(special);
    return in.ConsumeIntegralInRange<int>(0, 2048);
}

// A position for set_position or fake pointer motion: half the time far off-screen or at a 16-bit
// edge, otherwise -3000 to 3000.
int coordinate(FuzzedDataProvider& in) {
    static const int special[] = {0, -1, -100000, 100000, -32768, 32767, 65535, -65536};
    if (in.ConsumeBool())
        return in.PickValueInArray(special);
    return in.ConsumeIntegralInRange<int>(-3000, 3000);
}

// Sends one message either through the platform's send_message or straight to window_procedure. It
// then checks the handlers reached against expected_chain, the return value, and the values the
// message recorded.
void direct_message(FuzzedDataProvider& in, bool through_platform) {
    using namespace Platform;
    std::uint32_t message =
        in.ConsumeBool() ? in.PickValueInArray(kMessages) : in.ConsumeIntegral<std::uint32_t>();
    WParam first;
    // Cases 2 and 3 both take any value. So the first parameter is fully random half the time, a
    // small size code a quarter of the time, and a half in the high 16 bits otherwise.
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            first = in.ConsumeIntegralInRange<WParam>(0, 6);
            break;
        case 1:
            first = static_cast<WParam>(half(in)) << 16;
            break;
        default:
            first = in.ConsumeIntegral<WParam>();
            break;
    }
    // One half goes in the low 16 bits and one in the high: 0xFFFF low and 0x0001 high pack to
    // 0x0001FFFF.
    LParam second = in.ConsumeBool()
                        ? static_cast<LParam>(static_cast<std::uint32_t>(half(in)) |
                                              static_cast<std::uint32_t>(half(in)) << 16)
                        : in.ConsumeIntegral<LParam>();
    MinMaxInfo info = {};
    MinMaxInfo before = {};
    // Half the time, second points at a limits structure filled with any ints, with a copy kept
    // for comparison. Otherwise second is 0 and the limit checks below are skipped.
    if (message == WM_GETMINMAXINFO) {
        if (in.ConsumeBool()) {
            for (Point* p : {&info.reserved, &info.max_size, &info.max_position,
                             &info.min_track_size, &info.max_track_size}) {
                p->x = in.ConsumeIntegral<int>();
                p->y = in.ConsumeIntegral<int>();
            }
            before = info;
            second = reinterpret_cast<LParam>(&info);
        } else {
            second = 0;
        }
    }
    // Records which values the menu event must carry; the identifier is the first parameter read
    // as an int.
    if (message == WM_COMMAND && Orv::Input::menu_registry != nullptr) {
        auto found = Orv::Input::menu_registry->find(static_cast<int>(first));
        frame->expected_menu_first =
            found != Orv::Input::menu_registry->end() ? found->second.first : nullptr;
        frame->expected_menu_second =
            found != Orv::Input::menu_registry->end() ? found->second.second : nullptr;
    }

    WindowHandle window = frame->native_window->window;
    frame->log.clear();
    // Snapshots taken before sending. The old input state gives the expected focus-loss chain and
    // the previous position; the old size serves the unknown-code check.
    const InputState old = *frame->input;
    const Orv::Size old_size = frame->size;
    FuzzFrame* self = frame;
    const int callbacks_before = frame->callbacks_run;
    LResult result = through_platform
                         ? send_message(window, message, first, second)
                         : Orv::Input::window_procedure(window, message, first, second);
    if (frame == nullptr)
        return;  // the last handler deleted it: nothing of it may be read any more
    require(frame == self, "the frame stays the same");
    const std::vector<std::string> chain = expected_chain(message, first, old);
    // The reached and expected chains are printed before the check aborts, to show where they
    // differ.
    if (frame->log != chain) {
        std::fprintf(stderr, "message 0x%x, first 0x%llx; reached:", message,
                     static_cast<unsigned long long>(first));
        for (const std::string& name : frame->log)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "; expected:");
        for (const std::string& name : chain)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
    }
    require(frame->log == chain, "handlers reached in order from the most general");
    // Messages with an empty chain are exempt, except WM_GETMINMAXINFO and WM_SIZE. These must
    // return 0 even with a null limits pointer or an unknown size code.
    if (!chain.empty() || message == WM_GETMINMAXINFO || message == WM_SIZE)
        require(result == 0, "handled messages return 0");
    const InputState& now = *frame->input;
    // Delta and scroll hold values only while their own event is delivered, whatever the message
    // was.
    require(now.delta.x == 0 && now.delta.y == 0, "delta reads zero outside its event");
    require(now.scroll.x == 0 && now.scroll.y == 0, "scroll reads zero outside its event");
    if (frame->callbacks_run != callbacks_before)
        return;  // a callback changed the frame after the message's own values
    // Size codes above 4 reach no handler, so the recorded size must stay unchanged as well.
    if (message == WM_SIZE && first > 4)
        require(frame->size == old_size, "an unknown size code records nothing");
    if (message == WM_MOUSEMOVE) {
        require(now.previous_position == old.position, "previous position is the last one");
        // The halves are read as signed: second 0x80000064 gives x 100 and y -32768.
        require(now.position.x == static_cast<std::int16_t>(second & 0xFFFF) &&
                    now.position.y == static_cast<std::int16_t>((second >> 16) & 0xFFFF),
                "position from the signed halves");
    }
    if (message == WM_GETMINMAXINFO && second != 0) {
        // Only max_size and max_track_size are expected to be raised; scaled gives each expected
        // value.
        require(info.max_size.x == scaled(before.max_size.x) &&
                    info.max_size.y == scaled(before.max_size.y) &&
                    info.max_track_size.x == scaled(before.max_track_size.x) &&
                    info.max_track_size.y == scaled(before.max_track_size.y),
                "size limits raised 1024 times, saturating");
        auto same = [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; };
        require(same(info.reserved, before.reserved) &&
                    same(info.max_position, before.max_position) &&
                    same(info.min_track_size, before.min_track_size),
                "other size limits untouched");
    }
}

// Buttons and keys pressed on the X server during one input. They are released again at its end,
// so the next input starts with nothing held.
struct Pressed {
    std::vector<int> buttons;
    std::vector<int> keys;
};

const int kKeys[] = {0x10, 0x11, 0x12, 0x20, 0x25, 0x26, 0x27, 0x28, 0x41, 0x53, 0x5A, 0x70};

// Makes a request that the window system answers with messages. It then calls sync and
// poll_events, so the messages it causes are handled before the next step.
void through_window_system(FuzzedDataProvider& in, Pressed& pressed) {
    // Messages delivered synchronously inside these calls must not delete the frame while its call
    // still runs. The flag is cleared before polling, where deleting is allowed.
    frame->in_frame_call = true;
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            frame->set_size(extent(in), extent(in));
            break;
        case 1:
            frame->set_position(coordinate(in), coordinate(in));
            break;
        case 2:
            frame->set_show_state(
                static_cast<Orv::Frame::ShowState>(in.ConsumeIntegralInRange(-1, 5)), 0);
            break;
        case 3:
            Platform::Testing::fake_motion(coordinate(in), coordinate(in));
            break;
        case 4: {
            // Any button number from 1 to 7 is faked; only presses are remembered, to be released
            // at the end of the input.
            int button = in.ConsumeIntegralInRange(1, 7);
            bool press = in.ConsumeBool();
            Platform::Testing::fake_button(button, press);
            if (press)
                pressed.buttons.push_back(button);
            break;
        }
        case 5: {
            int key = in.PickValueInArray(kKeys);
            bool press = in.ConsumeBool();
            Platform::Testing::fake_key(key, press);
            if (press)
                pressed.keys.push_back(key);
            break;
        }
        case 6:
            Platform::Testing::send_close_request(frame->native_window->window);
            break;
        default:
            frame->set_title(in.ConsumeRandomLengthString(64));
            break;
    }
    frame->in_frame_call = false;
    Platform::Testing::sync();
    Orv::poll_events();
}

// Arms the next chain with any of the six Action values and arguments fitting that action; show
// states range over -1 to 5.
void arm(FuzzedDataProvider& in) {
    frame->action = static_cast<Action>(in.ConsumeIntegralInRange(0, 5));
    // Positions take coordinate values and everything else takes extent values, of which set_title
    // uses only the low six bits.
    frame->action_a = frame->action == Action::set_position ? coordinate(in) : extent(in);
    frame->action_b = frame->action == Action::set_position ? coordinate(in) : extent(in);
    if (frame->action == Action::set_show_state)
        frame->action_a = in.ConsumeIntegralInRange(-1, 5);
}

// Creates the frame at 320 by 240 at 40, 40, shown, and handles the messages this causes before
// any input is applied.
void make_frame() {
    frame = new FuzzFrame();
    frame->set_size(320, 240);
    frame->set_position(40, 40);
    frame->set_show_state(Orv::Frame::SHOWN, 0);
    Platform::Testing::sync();
    Orv::poll_events();
}

}  // namespace

// Runs once before any input. The frames need an X server, so the fuzzer stops at once without
// DISPLAY, and Orv::init is called a single time for the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "window_procedure_fuzz: no X display (set DISPLAY)\n");
        std::exit(1);
    }
    Orv::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // The frame is kept from one input to the next and made again only after one has deleted it.
    if (frame == nullptr)
        make_frame();
    // Every input starts from the same state.
    *frame->input = InputState();
    frame->action = Action::none;
    // The registry is rebuilt so that identifier 7 maps to two fixed addresses; static storage
    // keeps them valid across inputs.
    Orv::Input::menu_registry->clear();
    static int menu_values[2];
    (*Orv::Input::menu_registry)[7] = {&menu_values[0], &menu_values[1]};

    Pressed pressed;
    bool moved = false;
    // At most 64 steps; the loop also stops when the bytes run out or a handler has deleted the
    // frame. Seven steps in ten call the window procedure directly.
    for (int step = 0; step < 64 && in.remaining_bytes() > 0 && frame != nullptr; ++step) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
                arm(in);
                break;
            case 1:
                through_window_system(in, pressed);
                moved = true;
                break;
            case 2:
                direct_message(in, true);
                break;
            default:
                direct_message(in, false);
                break;
        }
    }

    // Let go of everything held on the server, so that the next input starts clean.
    for (int button : pressed.buttons)
        Platform::Testing::fake_button(button, false);
    for (int key : pressed.keys)
        Platform::Testing::fake_key(key, false);
    // The releases are sent after the loop, so their messages are handled here, outside the checks
    // of any step.
    if (!pressed.buttons.empty() || !pressed.keys.empty() || moved) {
        Platform::Testing::sync();
        Orv::poll_events();
    }
    // A frame told its window is gone stays so; the next input gets a new one.
    if (frame != nullptr && (moved || frame->native_window->destroyed)) {
        // Any input that went through the window system also gets a fresh frame, so the size,
        // position and show state it left on the server do not carry over.
        delete frame;
        frame = nullptr;
    }
    return 0;
}
