// Window classes, windows and the message queue in the browser. Every window
// draws on the page's one canvas; the last window shown owns it and gets its
// input. DOM callbacks queue messages; peek_message hands them out between
// frames, since the page's thread runs nothing else while a frame is drawn.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure_internal.h"
#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "platform/web/internal.h"
#include "platform/web/page.h"
#include "platform/web/touch.h"

namespace Platform {
namespace Web {
namespace {

struct WindowState {
    std::u16string class_name;
    WindowProcedure procedure;
    std::uint32_t style;
    std::uint32_t ex_style;
    // The page's title while the canvas shows the window.
    std::string title;
};

struct State {
    std::map<std::u16string, WindowProcedure> classes;
    std::map<WindowHandle, WindowState> windows;
    std::deque<Message> queue;
    // Messages held back for the next frame, and everything posted after them.
    std::deque<Message> next_frame;
    TouchGestures touch;
    // The window that the canvas shows and that gets the input, if any.
    WindowHandle shown = nullptr;
    std::uintptr_t next_token = 1;
    bool listening = false;
    void (*unload_hook)(void*) = nullptr;
    void* unload_user = nullptr;
};

State& state() {
    static State s;
    return s;
}

// Handles are numbers that are never reused, so a stale handle is simply not found.
WindowHandle new_window_token() {
    return reinterpret_cast<WindowHandle>(state().next_token++);
}

std::uint32_t now_ms() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

void post(std::uint32_t message, WParam first, LParam second, bool after_frame = false) {
    State& s = state();
    if (s.shown == nullptr)
        return;
    const Message posted{s.shown, message, first, second, now_ms(), {0, 0}};
    // Order holds: once one message waits for the next frame, so do all after it.
    if (after_frame || !s.next_frame.empty())
        s.next_frame.push_back(posted);
    else
        s.queue.push_back(posted);
}

// The canvas's size in device pixels: its CSS size times the device pixel
// ratio, within the drawing buffer's budget, which is also what its drawing
// buffer is set to.
void canvas_size(int* width, int* height) {
    double css_width = 0, css_height = 0;
    emscripten_get_element_css_size(canvas_selector, &css_width, &css_height);
    const BufferSize size =
        drawing_buffer_size(css_width, css_height, emscripten_get_device_pixel_ratio());
    *width = size.width;
    *height = size.height;
}

// Device pixels per CSS pixel of the canvas, as laid out now.
void canvas_scale(double* x, double* y) {
    double css_width = 0, css_height = 0;
    emscripten_get_element_css_size(canvas_selector, &css_width, &css_height);
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(canvas_selector, &width, &height);
    *x = css_width > 0 ? width / css_width : 1.0;
    *y = css_height > 0 ? height / css_height : 1.0;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* event, void*) {
    double sx = 1, sy = 1;
    canvas_scale(&sx, &sy);
    // NOTE: canvasX/Y stay 0 in this Emscripten; targetX/Y are relative to
    // the canvas, which holds the pointer capture while a button is down.
    const int x = static_cast<int>(std::floor(event->targetX * sx));
    const int y = static_cast<int>(std::floor(event->targetY * sy));
    const WParam keys = mouse_key_state(event->buttons, event->shiftKey, event->ctrlKey);
    const LParam at = pack_point(x, y);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        post(WM_MOUSEMOVE, keys, at);
        return EM_FALSE;
    }
    const bool press = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    switch (event->button) {
        case 0:
            post(press ? WM_LBUTTONDOWN : WM_LBUTTONUP, keys, at);
            break;
        case 1:
            post(press ? WM_MBUTTONDOWN : WM_MBUTTONUP, keys, at);
            break;
        case 2:
            post(press ? WM_RBUTTONDOWN : WM_RBUTTONUP, keys, at);
            break;
        default:
            break;
    }
    // Keep the browser from starting a selection or an auto-scroll.
    return EM_TRUE;
}

EM_BOOL on_wheel(int, const EmscriptenWheelEvent* event, void*) {
    const EmscriptenMouseEvent& mouse = event->mouse;
    const WParam keys = mouse_key_state(mouse.buttons, mouse.shiftKey, mouse.ctrlKey);
    // Wheel messages carry screen coordinates.
    const LParam at = pack_point(static_cast<int>(mouse.screenX), static_cast<int>(mouse.screenY));
    if (const WParam first = wheel_first(event->deltaY, false, keys))
        post(WM_MOUSEWHEEL, first, at);
    if (const WParam first = wheel_first(event->deltaX, true, keys))
        post(WM_MOUSEHWHEEL, first, at);
    // The page itself must not scroll.
    return EM_TRUE;
}

// Whether the keyboard focus is on one of the page's own controls (the
// controls panel's buttons), not on the canvas or on the page as a whole.
bool page_control_focused() {
    return EM_ASM_INT(
               {
                   var focused = document.activeElement;
                   var canvas = document.querySelector(UTF8ToString($0));
                   return focused && focused != document.body && focused != canvas ? 1 : 0;
               },
               canvas_selector) != 0;
}

// Keys come from the whole page, so that the program hears them whatever has
// the focus.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void*) {
    const int key = virtual_key_from_key(event->key, event->code, event->shiftKey != 0);
    if (key == 0)
        return EM_FALSE;
    const bool press = type == EMSCRIPTEN_EVENT_KEYDOWN;
    post(press ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(key),
         key_second(press, event->repeat != 0));
    const bool kept =
        browser_keeps_key(key, event->ctrlKey, event->metaKey, page_control_focused());
    return kept ? EM_FALSE : EM_TRUE;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* event, void*) {
    TouchPhase phase = TouchPhase::move;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
        phase = TouchPhase::start;
    else if (type == EMSCRIPTEN_EVENT_TOUCHEND)
        phase = TouchPhase::end;
    else if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
        phase = TouchPhase::cancel;
    std::vector<TouchPoint> points;
    for (int i = 0; i < event->numTouches && i < 32; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        points.push_back({touch.identifier, static_cast<double>(touch.targetX),
                          static_cast<double>(touch.targetY), touch.isChanged != 0});
    }
    double sx = 1, sy = 1;
    canvas_scale(&sx, &sy);
    for (const TouchMessage& m : state().touch.touch(phase, points, emscripten_get_now(), sx, sy))
        post(m.message, m.first, m.second, m.after_frame);
    // The page takes the gestures: no scrolling, no zoom, and no mouse events
    // made up from the touches.
    // NOTE: a touchcancel cannot be cancelled; preventing it only earns a
    // console warning ("Ignored attempt to cancel a touchcancel event").
    return phase == TouchPhase::cancel ? EM_FALSE : EM_TRUE;
}

EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void*) {
    post(type == EMSCRIPTEN_EVENT_FOCUS ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
    return EM_FALSE;
}

EM_BOOL on_resize(int, const EmscriptenUiEvent*, void*) {
    if (state().shown != nullptr)
        post(WM_SIZE, SIZE_RESTORED, fit_canvas());
    return EM_FALSE;
}

const char* on_unload(int, const void*, void*) {
    State& s = state();
    post(WM_CLOSE, 0, 0);
    if (s.unload_hook != nullptr)
        s.unload_hook(s.unload_user);
    // Nothing to ask the user.
    return nullptr;
}

// The callbacks go in once, with the first window: before that there is
// nobody to hear them, and Node (which runs the unit tests) has no page.
void listen() {
    State& s = state();
    if (s.listening)
        return;
    s.listening = true;
    const char* canvas = canvas_selector;
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mouseup_callback(canvas, nullptr, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, on_mouse);
    emscripten_set_wheel_callback(canvas, nullptr, EM_TRUE, on_wheel);
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, on_touch);
    const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(page, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(page, nullptr, EM_TRUE, on_key);
    emscripten_set_focus_callback(page, nullptr, EM_TRUE, on_focus);
    emscripten_set_blur_callback(page, nullptr, EM_TRUE, on_focus);
    emscripten_set_resize_callback(page, nullptr, EM_TRUE, on_resize);
    emscripten_set_beforeunload_callback(nullptr, on_unload);
}

WindowState* find(WindowHandle window) {
    auto found = state().windows.find(window);
    return found != state().windows.end() ? &found->second : nullptr;
}

std::string utf8(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        const char32_t c = *text;
        // Surrogates are not paired up: titles are Latin-1 text.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Showing hands the canvas and its input to the window, sized as the page
// lays the canvas out.
bool show(WindowHandle window, bool visible) {
    State& s = state();
    WindowState* record = find(window);
    if (record == nullptr)
        return false;
    const bool was_visible = s.shown == window;
    if (visible) {
        s.shown = window;
        emscripten_set_window_title(record->title.c_str());
        record->procedure(window, WM_SHOWWINDOW, 1, 0);
        record->procedure(window, WM_SIZE, SIZE_RESTORED, fit_canvas());
    } else if (was_visible) {
        s.shown = nullptr;
        record->procedure(window, WM_SHOWWINDOW, 0, 0);
    }
    return was_visible;
}

}  // namespace

LParam fit_canvas() {
    int width = 0, height = 0;
    canvas_size(&width, &height);
    int current_width = 0, current_height = 0;
    emscripten_get_canvas_element_size(canvas_selector, &current_width, &current_height);
    if (current_width != width || current_height != height)
        emscripten_set_canvas_element_size(canvas_selector, width, height);
    // WM_SIZE carries 16 bits a side.
    return static_cast<LParam>((static_cast<std::uint32_t>(height & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(width & 0xFFFF));
}

void send_to_every_window(std::uint32_t message) {
    // A handler may destroy windows: only those still there get it.
    std::vector<WindowHandle> windows;
    for (const auto& [window, record] : state().windows)
        windows.push_back(window);
    for (WindowHandle window : windows) {
        if (WindowState* record = find(window))
            record->procedure(window, message, 0, 0);
    }
}

void set_unload_hook(void (*hook)(void* user), void* user) {
    state().unload_hook = hook;
    state().unload_user = user;
}

}  // namespace Web

using Web::find;
using Web::state;

std::uint16_t register_class(const WindowClass* window_class) {
    if (window_class == nullptr || window_class->class_name == nullptr ||
        window_class->procedure == nullptr)
        return 0;
    auto& classes = state().classes;
    if (classes.count(window_class->class_name) != 0)
        return 0;
    classes[window_class->class_name] = window_class->procedure;
    // Atoms are never 0; the count of classes ever made stands in for one.
    static std::uint16_t atoms = 0xC000;
    return ++atoms;
}

bool unregister_class(const char16_t* class_name, InstanceHandle) {
    if (class_name == nullptr)
        return false;
    return state().classes.erase(class_name) != 0;
}

WindowHandle create_window_ex(std::uint32_t ex_style, const char16_t* class_name,
                              const char16_t* title, std::uint32_t style, int, int, int, int,
                              WindowHandle, MenuHandle, InstanceHandle, void*) {
    if (class_name == nullptr)
        return nullptr;
    auto found = state().classes.find(class_name);
    if (found == state().classes.end())
        return nullptr;
    Web::listen();
    WindowHandle window = Web::new_window_token();
    state().windows[window] = {class_name, found->second, style, ex_style, {}};
    found->second(window, WM_CREATE, 0, 0);
    if (title != nullptr)
        set_window_text(window, title);
    if (style & WS_VISIBLE)
        Web::show(window, true);
    return window;
}

bool destroy_window(WindowHandle window) {
    Web::WindowState* record = find(window);
    if (record == nullptr)
        return false;
    const WindowProcedure procedure = record->procedure;
    Web::State& s = state();
    if (s.shown == window)
        s.shown = nullptr;
    procedure(window, WM_DESTROY, 0, 0);
    s.windows.erase(window);
    // Messages for a window that is gone are not delivered.
    for (std::deque<Message>* queue : {&s.queue, &s.next_frame}) {
        for (auto it = queue->begin(); it != queue->end();)
            it = it->window == window ? queue->erase(it) : it + 1;
    }
    return true;
}

// A window's device context is the window's own token: the canvas is the
// only surface there is.
DeviceContextHandle get_dc(WindowHandle window) {
    return find(window) != nullptr ? reinterpret_cast<DeviceContextHandle>(window) : nullptr;
}

int release_dc(WindowHandle window, DeviceContextHandle dc) {
    return find(window) != nullptr && reinterpret_cast<WindowHandle>(dc) == window ? 1 : 0;
}

LResult def_window_proc(WindowHandle window, std::uint32_t message, WParam, LParam) {
    Record::default_message(message);
    if (message == WM_CLOSE)
        destroy_window(window);
    return 0;
}

LResult send_message(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    Web::WindowState* record = find(window);
    return record != nullptr ? record->procedure(window, message, first, second) : 0;
}

// The page draws no frame around the canvas: the window is its client area.
bool adjust_window_rect(Rect* rect, std::uint32_t, bool) {
    return rect != nullptr;
}

std::int32_t get_window_long(WindowHandle window, int index) {
    Web::WindowState* record = find(window);
    if (record == nullptr)
        return 0;
    if (index == GWL_STYLE)
        return static_cast<std::int32_t>(record->style);
    if (index == GWL_EXSTYLE)
        return static_cast<std::int32_t>(record->ex_style);
    return 0;
}

// NOTE: the page lays the canvas out; the window takes the canvas's size
// whatever was asked, and keeps the position it was given, which has no
// meaning on a page.
bool move_window(WindowHandle window, int x, int y, int, int, bool) {
    Web::WindowState* record = find(window);
    if (record == nullptr)
        return false;
    record->procedure(window, WM_MOVE, 0, Web::pack_point(x, y));
    if (find(window) != nullptr)
        record->procedure(window, WM_SIZE, SIZE_RESTORED, Web::fit_canvas());
    return true;
}

bool show_window(WindowHandle window, int command) {
    Record::show_call({false, command, 0, 0});
    return Web::show(window, command != SW_HIDE);
}

// A page cannot fade a canvas in or out: the window is shown or hidden at once.
bool animate_window(WindowHandle window, std::uint32_t time_ms, std::uint32_t flags) {
    Record::show_call({true, 0, time_ms, flags});
    Web::show(window, (flags & AW_HIDE) == 0);
    return find(window) != nullptr;
}

// Pointer positions arrive in the drawing buffer's pixels, so its pixels per
// CSS pixel are the window's scale: a drag of one CSS pixel is one pixel at
// 100 % scaling, as on a desktop at any scaling.
std::uint32_t get_dpi_for_window(WindowHandle) {
    double scale_x = 1, scale_y = 1;
    Web::canvas_scale(&scale_x, &scale_y);
    return static_cast<std::uint32_t>(std::lround(96.0 * scale_x));
}

// The page's title is the title of the window the canvas shows; until one is
// shown it keeps the page's own, so that a program that stops before its
// window opens leaves no placeholder of a hidden window there.
bool set_window_text(WindowHandle window, const char16_t* text) {
    Web::WindowState* record = find(window);
    if (record == nullptr)
        return false;
    record->title = Web::utf8(text);
    if (state().shown == window)
        emscripten_set_window_title(record->title.c_str());
    return true;
}

CursorHandle load_cursor(InstanceHandle, int id) {
    return reinterpret_cast<CursorHandle>(static_cast<std::uintptr_t>(id));
}

BrushHandle get_stock_object(int id) {
    return reinterpret_cast<BrushHandle>(static_cast<std::uintptr_t>(id) + 1);
}

bool peek_message(Message* message, WindowHandle filter, std::uint32_t first_message,
                  std::uint32_t last_message, std::uint32_t remove) {
    Web::State& s = state();
    if (Queue::peek(s.queue, message, filter, first_message, last_message, remove))
        return true;
    // The frame has taken all its input: what waits for the next frame is
    // handed out from the next poll on.
    if (remove == PM_REMOVE && s.queue.empty())
        s.queue.swap(s.next_frame);
    return false;
}

namespace Native {

// Standard error goes to the browser's console, which a user does not look
// at: the page shows the line over the canvas, or, where the browser gives
// no WebGL 2 context, what a user can do about that (Module.showFailure in
// web/index.html). Under Node there is no page.
void show_failure(const char*, const char* line) {
    EM_ASM(
        {
            var show = Module["showFailure"];
            if (show)
                show(UTF8ToString($0));
        },
        line);
}

}  // namespace Native

}  // namespace Platform
