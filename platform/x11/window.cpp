// Window classes, windows, the message queue and input on X11.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/backends.h"
#include "platform/linux/common.h"
#include "platform/linux/keysyms.h"
#include "platform/message_queue.h"
#include "platform/record.h"
#include "platform/x11/internal.h"

namespace Platform {
namespace X11 {
namespace {

struct State {
    Display* display = nullptr;
    int screen = 0;
    Linux::ClassTable classes;
    std::map<WindowHandle, std::unique_ptr<NativeWindowRecord>> windows;
    std::map<::Window, NativeWindowRecord*> by_xid;
    std::map<DeviceContextHandle, NativeWindowRecord*> by_dc;
    std::deque<Message> queue;
    std::uintptr_t next_token = 1;
    int error_count = 0;
    bool trapping = false;
    // Errors about our own windows, reported after the next translation of
    // events: one that another client destroyed is learnt of only then, and
    // the requests that raced with its destruction are not our fault.
    std::vector<std::pair<::Window, std::string>> held_errors;
    Atom wm_protocols = 0;
    Atom wm_delete_window = 0;
    Atom wm_state = 0;
    Atom net_wm_name = 0;
    Atom net_wm_state = 0;
    Atom net_wm_state_hidden = 0;
    Atom net_wm_state_max_vert = 0;
    Atom net_wm_state_max_horz = 0;
    Atom net_supporting_wm_check = 0;
    Atom net_wm_window_type = 0;
    Atom net_wm_window_type_utility = 0;
    Atom motif_wm_hints = 0;
    Atom utf8_string = 0;
    // The desktop's scale, read when the display opens.
    std::uint32_t dpi = 96;
};

State& state() {
    static State s;
    return s;
}

template <typename Handle>
Handle next_handle() {
    return reinterpret_cast<Handle>(state().next_token++);
}

int on_x_error(Display* display, XErrorEvent* error) {
    State& s = state();
    ++s.error_count;
    if (!s.trapping) {
        char text[256] = {0};
        XGetErrorText(display, error->error_code, text, sizeof text);
        char line[400];
        std::snprintf(line, sizeof line, "platform: X error %s (request %d.%d, resource 0x%lx)\n",
                      text, error->request_code, error->minor_code, error->resourceid);
        if (s.by_xid.count(error->resourceid) != 0) {
            s.held_errors.emplace_back(error->resourceid, line);
        } else {
            std::fputs(line, stderr);
        }
    }
    return 0;
}

// Reports the held errors whose window still exists.
void report_held_errors() {
    State& s = state();
    for (const auto& held : s.held_errors) {
        if (s.by_xid.count(held.first) != 0)
            std::fputs(held.second.c_str(), stderr);
    }
    s.held_errors.clear();
}

// Xlib ends the process when this returns, so it only says why.
int on_x_io_error(Display*) {
    std::fprintf(stderr, "platform: lost the connection to the X display\n");
    std::fflush(stderr);
    std::_Exit(1);
}

// WM_NAME is Latin-1; what it cannot hold becomes '?'.
std::string to_latin1(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x100 ? static_cast<char>(c) : '?';
    return out;
}

std::u16string from_wide(const char16_t* text) {
    return text != nullptr ? std::u16string(text) : std::u16string();
}

using Linux::make_lparam;

std::uint32_t now_ms() {
    return Platform::time_get_time();
}

void post(NativeWindowRecord* record, std::uint32_t message, WParam first, LParam second) {
    state().queue.push_back({record->handle, message, first, second, now_ms(), {0, 0}});
}

void set_title_properties(NativeWindowRecord* record) {
    State& s = state();
    std::string latin1 = to_latin1(record->title);
    std::string utf8 = Linux::to_utf8(record->title);
    XChangeProperty(s.display, record->xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
    XChangeProperty(s.display, record->xid, s.net_wm_name, s.utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

void set_normal_hints(NativeWindowRecord* record) {
    XSizeHints* hints = XAllocSizeHints();
    // Static gravity makes a window manager keep the client area, not its
    // frame, at the requested position.
    hints->flags = USPosition | USSize | PWinGravity;
    hints->x = record->x;
    hints->y = record->y;
    hints->width = record->width;
    hints->height = record->height;
    hints->win_gravity = StaticGravity;
    if ((record->style & WS_THICKFRAME) == 0) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = record->width;
        hints->min_height = hints->max_height = record->height;
    }
    XSetWMNormalHints(state().display, record->xid, hints);
    XFree(hints);
}

// Everything a window manager reads from the window, set again whenever the
// server window is replaced.
void set_window_properties(NativeWindowRecord* record) {
    State& s = state();
    set_title_properties(record);
    XClassHint class_hint;
    class_hint.res_name = const_cast<char*>(Linux::desktop_name);
    class_hint.res_class = const_cast<char*>(Linux::desktop_name);
    XSetClassHint(s.display, record->xid, &class_hint);
    Atom protocols[] = {s.wm_delete_window};
    XSetWMProtocols(s.display, record->xid, protocols, 1);
    set_normal_hints(record);
    if (record->parent_xid != 0)
        XSetTransientForHint(s.display, record->xid, record->parent_xid);
    if ((record->style & WS_CAPTION) != WS_CAPTION && (record->style & WS_POPUP) != 0) {
        // Motif hints: flags = decorations, decorations = none.
        long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(s.display, record->xid, s.motif_wm_hints, s.motif_wm_hints, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    }
    if ((record->ex_style & WS_EX_TOOLWINDOW) != 0) {
        XChangeProperty(s.display, record->xid, s.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&s.net_wm_window_type_utility), 1);
    }
}

::Window create_server_window(NativeWindowRecord* record, Visual* visual, int depth) {
    State& s = state();
    ::Window root = RootWindow(s.display, s.screen);
    Colormap colormap = XCreateColormap(s.display, root, visual, AllocNone);
    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.colormap = colormap;
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask | PropertyChangeMask |
                            FocusChangeMask | ExposureMask;
    ::Window xid =
        XCreateWindow(s.display, root, record->x, record->y, static_cast<unsigned>(record->width),
                      static_cast<unsigned>(record->height), 0, depth, InputOutput, visual,
                      CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    record->xid = xid;
    record->colormap = colormap;
    record->visual = visual;
    record->depth = depth;
    s.by_xid[xid] = record;
    set_window_properties(record);
    return xid;
}

// Forgets the server window; destroys it too unless another client already
// has.
void destroy_server_window(NativeWindowRecord* record, bool already_gone = false) {
    State& s = state();
    if (record->xid == 0)
        return;
    forget_drawable(record->xid);
    s.by_xid.erase(record->xid);
    if (!already_gone)
        XDestroyWindow(s.display, record->xid);
    XFreeColormap(s.display, record->colormap);
    record->xid = 0;
    record->colormap = 0;
    record->mapped = false;
}

int clamp_extent(int value) {
    return value < 1 ? 1 : (value > 32767 ? 32767 : value);
}

// Lets the window procedure adjust the size limits, then applies them.
void apply_size_limits(NativeWindowRecord* record, int* width, int* height) {
    State& s = state();
    Linux::apply_size_limits(record->handle, DisplayWidth(s.display, s.screen),
                             DisplayHeight(s.display, s.screen), &X11::send_message, width, height);
}

WParam size_code(const NativeWindowRecord* record) {
    return record->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// Moves and sizes the server window and tells the window procedure at once,
// as the original platform does from inside the call.
void configure(NativeWindowRecord* record, int x, int y, int width, int height) {
    State& s = state();
    width = clamp_extent(width);
    height = clamp_extent(height);
    record->configure_serial = NextRequest(s.display);
    XMoveResizeWindow(s.display, record->xid, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    record->x = x;
    record->y = y;
    record->width = width;
    record->height = height;
    set_normal_hints(record);
    XFlush(s.display);
}

// Sends the size of the window's current state, then its position when that
// differs from the one given (a move always reports it).
void send_geometry(NativeWindowRecord* record, bool always_move, int old_x = 0, int old_y = 0) {
    WindowHandle handle = record->handle;
    int x = record->x, y = record->y, width = record->width, height = record->height;
    X11::send_message(handle, WM_SIZE, size_code(record), make_lparam(width, height));
    if (find_window(handle) == nullptr)
        return;
    if (always_move || x != old_x || y != old_y)
        X11::send_message(handle, WM_MOVE, 0, make_lparam(x, y));
}

Bool is_map_notify(Display*, XEvent* event, XPointer arg) {
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<::Window*>(arg);
}

// Maps the window, waits until the server says so and gives it the focus,
// as a newly shown window gets it.
void map_and_focus(NativeWindowRecord* record, bool focus) {
    State& s = state();
    if (!record->mapped) {
        set_normal_hints(record);
        XMapRaised(s.display, record->xid);
        XFlush(s.display);
        ::Window xid = record->xid;
        XEvent event;
        for (int waited = 0; waited < 2000; ++waited) {
            if (XCheckIfEvent(s.display, &event, is_map_notify, reinterpret_cast<XPointer>(&xid))) {
                break;
            }
            struct timespec pause = {0, 1000000};
            nanosleep(&pause, nullptr);
        }
        record->mapped = true;
    }
    if (focus) {
        ErrorTrap trap;
        XSetInputFocus(s.display, record->xid, RevertToParent, CurrentTime);
        trap.failed();
    }
}

void send_net_wm_state(NativeWindowRecord* record, long action, Atom first, Atom second) {
    State& s = state();
    record->state_serial = NextRequest(s.display);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = record->xid;
    event.xclient.message_type = s.net_wm_state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = action;
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = 1;
    XSendEvent(s.display, RootWindow(s.display, s.screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Tells the window manager the state, IconicState or NormalState, that the
// window takes when it is next mapped.
void set_initial_state(NativeWindowRecord* record, int initial_state) {
    State& s = state();
    XWMHints* hints = XAllocWMHints();
    hints->flags = StateHint;
    hints->initial_state = initial_state;
    XSetWMHints(s.display, record->xid, hints);
    XFree(hints);
}

void minimize(NativeWindowRecord* record) {
    State& s = state();
    bool has_manager = window_manager_running();
    record->state_serial = NextRequest(s.display);
    if (record->mapped) {
        if (has_manager) {
            XIconifyWindow(s.display, record->xid, s.screen);
        } else {
            // NOTE: without a window manager nobody iconifies; hiding is the
            // closest a bare X server offers.
            XUnmapWindow(s.display, record->xid);
            record->mapped = false;
        }
    } else if (has_manager) {
        set_initial_state(record, IconicState);
        XMapWindow(s.display, record->xid);
        record->mapped = true;
    }
    XFlush(s.display);
    record->minimized = true;
    X11::send_message(record->handle, WM_SIZE, SIZE_MINIMIZED, 0);
}

void unminimize(NativeWindowRecord* record) {
    State& s = state();
    record->state_serial = NextRequest(s.display);
    if (window_manager_running()) {
        set_initial_state(record, NormalState);
        XMapRaised(s.display, record->xid);
    }
    record->minimized = false;
    map_and_focus(record, true);
}

void maximize(NativeWindowRecord* record) {
    State& s = state();
    int old_x = record->x, old_y = record->y;
    if (record->minimized)
        unminimize(record);
    map_and_focus(record, true);
    if (!record->maximized) {
        record->restore_x = record->x;
        record->restore_y = record->y;
        record->restore_width = record->width;
        record->restore_height = record->height;
        record->maximized = true;
        if (window_manager_running()) {
            send_net_wm_state(record, 1, s.net_wm_state_max_vert, s.net_wm_state_max_horz);
        } else {
            // NOTE: without a window manager nobody maximizes; fill the screen.
            configure(record, 0, 0, DisplayWidth(s.display, s.screen),
                      DisplayHeight(s.display, s.screen));
        }
    }
    send_geometry(record, false, old_x, old_y);
}

void restore(NativeWindowRecord* record) {
    State& s = state();
    int old_x = record->x, old_y = record->y;
    if (record->minimized) {
        unminimize(record);
    } else if (record->maximized) {
        record->maximized = false;
        if (window_manager_running()) {
            send_net_wm_state(record, 0, s.net_wm_state_max_vert, s.net_wm_state_max_horz);
        } else {
            configure(record, record->restore_x, record->restore_y, record->restore_width,
                      record->restore_height);
        }
    } else {
        map_and_focus(record, true);
    }
    send_geometry(record, false, old_x, old_y);
}

// The virtual key of a key event: by the symbols the key gives on the layout
// in use, unshifted and shifted, and where letters of another script stand
// by its place (the server's keycodes are evdev's plus 8).
int key_of(const XKeyEvent& event) {
    Display* display = state().display;
    const auto code = static_cast<KeyCode>(event.keycode);
    unsigned int group = XkbGroupForCoreState(event.state);
    // A key with fewer groups than the layout in use gives its first one's.
    if (XkbKeycodeToKeysym(display, code, group, 0) == NoSymbol)
        group = 0;
    return Keys::virtual_key_of_key(XkbKeycodeToKeysym(display, code, group, 0),
                                    XkbKeycodeToKeysym(display, code, group, 1),
                                    event.keycode >= 8 ? event.keycode - 8 : 0);
}

// The button and modifier bits the original platform puts in the first
// parameter of mouse messages.
WParam mouse_key_state(unsigned int state_bits) {
    WParam bits = 0;
    if (state_bits & Button1Mask)
        bits |= 0x1;
    if (state_bits & Button3Mask)
        bits |= 0x2;
    if (state_bits & ShiftMask)
        bits |= 0x4;
    if (state_bits & ControlMask)
        bits |= 0x8;
    if (state_bits & Button2Mask)
        bits |= 0x10;
    return bits;
}

bool has_atom(const NativeWindowRecord* record, Atom property, Atom wanted) {
    State& s = state();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(s.display, record->xid, property, 0, 64, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const long* atoms = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            if (static_cast<Atom>(atoms[i]) == wanted)
                found = true;
        }
    }
    if (data != nullptr)
        XFree(data);
    return found;
}

long wm_state_of(const NativeWindowRecord* record) {
    State& s = state();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(s.display, record->xid, s.wm_state, 0, 2, False, s.wm_state, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && count >= 1 && format == 32) {
        value = reinterpret_cast<const long*>(data)[0];
    }
    if (data != nullptr)
        XFree(data);
    return value;
}

// NOTE: a window manager that focuses the window under a click, while the
// focus follows the pointer, sends FocusOut and at once FocusIn to the same
// window; nothing was lost in between, and a button just pressed must stay
// held.
bool focus_comes_straight_back(const NativeWindowRecord* record) {
    Display* d = state().display;
    if (XEventsQueued(d, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    XPeekEvent(d, &next);
    return next.type == FocusIn && next.xfocus.window == record->xid;
}

void translate_event(XEvent& event) {
    State& s = state();
    auto found = s.by_xid.find(event.xany.window);
    if (event.type == ConfigureNotify)
        found = s.by_xid.find(event.xconfigure.window);
    if (event.type == DestroyNotify)
        found = s.by_xid.find(event.xdestroywindow.window);
    if (found == s.by_xid.end())
        return;
    NativeWindowRecord* record = found->second;
    switch (event.type) {
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& b = event.xbutton;
            bool press = event.type == ButtonPress;
            LParam at = make_lparam(b.x, b.y);
            // A release outside the window comes here too (the server's implicit
            // grab after a press); it is passed on, so no button stays held for
            // want of a release the window never saw.
            // X reports the state before the event; the message carries the one after.
            unsigned int after = b.state;
            const unsigned int masks[] = {0, Button1Mask, Button2Mask, Button3Mask};
            if (b.button >= 1 && b.button <= 3) {
                after = press ? (after | masks[b.button]) : (after & ~masks[b.button]);
            }
            WParam keys = mouse_key_state(after);
            switch (b.button) {
                case 1:
                    post(record, press ? WM_LBUTTONDOWN : WM_LBUTTONUP, keys, at);
                    break;
                case 2:
                    post(record, press ? WM_MBUTTONDOWN : WM_MBUTTONUP, keys, at);
                    break;
                case 3:
                    post(record, press ? WM_RBUTTONDOWN : WM_RBUTTONUP, keys, at);
                    break;
                case 4:
                case 5:
                case 6:
                case 7: {
                    if (!press)
                        break;
                    // Wheel messages carry screen coordinates and the delta in
                    // the high half of the first parameter.
                    int delta = (b.button == 4 || b.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
                    WParam first =
                        keys | (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16);
                    post(record, b.button <= 5 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL, first,
                         make_lparam(b.x_root, b.y_root));
                    break;
                }
                default:
                    break;
            }
            break;
        }
        case MotionNotify:
            post(record, WM_MOUSEMOVE, mouse_key_state(event.xmotion.state),
                 make_lparam(event.xmotion.x, event.xmotion.y));
            break;
        case KeyPress:
        case KeyRelease: {
            const int key = key_of(event.xkey);
            if (key == 0)
                break;
            bool press = event.type == KeyPress;
            // Bit 30 says the key was down before; bit 31 marks a release.
            LParam second = 1 | (static_cast<LParam>(event.xkey.keycode & 0xFF) << 16);
            unsigned int code = event.xkey.keycode;
            bool was_down = record->keys_down.count(code) != 0;
            if (press) {
                record->keys_down.insert(code);
            } else {
                record->keys_down.erase(code);
            }
            if (was_down)
                second |= LParam(1) << 30;
            if (!press)
                second |= (LParam(1) << 30) | (LParam(1) << 31);
            post(record, press ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(key), second);
            break;
        }
        case ConfigureNotify: {
            const bool synthetic = event.xconfigure.send_event != 0;
            // Notifications that predate our latest own request are stale.
            if (!synthetic &&
                static_cast<long>(event.xconfigure.serial - record->configure_serial) < 0) {
                break;
            }
            int width = event.xconfigure.width, height = event.xconfigure.height;
            // Anyone may send a synthetic notification. A window manager sends
            // one after moving the frame, so it is taken as a hint to look
            // again, and the size comes from the server, never from the event.
            if (synthetic) {
                XWindowAttributes attributes;
                ErrorTrap trap;
                if (!XGetWindowAttributes(s.display, record->xid, &attributes) || trap.failed())
                    break;
                width = attributes.width;
                height = attributes.height;
            }
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates(s.display, record->xid, RootWindow(s.display, s.screen), 0, 0, &x,
                                  &y, &child);
            bool moved = x != record->x || y != record->y;
            bool resized = width != record->width || height != record->height;
            record->x = x;
            record->y = y;
            record->width = width;
            record->height = height;
            if (resized && !record->minimized) {
                post(record, WM_SIZE, size_code(record), make_lparam(width, height));
            }
            if (moved)
                post(record, WM_MOVE, 0, make_lparam(x, y));
            break;
        }
        case DestroyNotify:
            // Another client destroyed the window (our own destroys forget the
            // window first and never get here). The procedure learns it the
            // way the original platform tells it, with WM_DESTROY.
            if (event.xdestroywindow.window != record->xid)
                break;
            destroy_server_window(record, true);
            post(record, WM_DESTROY, 0, 0);
            break;
        case FocusOut:
            // Our windows have no children to pass the focus to.
            if (event.xfocus.detail == NotifyInferior || focus_comes_straight_back(record))
                break;
            // Releases of keys held when the focus left go elsewhere, also
            // while another client grabs the keyboard (mode NotifyGrab).
            record->keys_down.clear();
            post(record, WM_KILLFOCUS, 0, 0);
            break;
        case MapNotify:
            record->mapped = true;
            break;
        case UnmapNotify:
            // Unmapping ends the pointer grab of a held button, whose release
            // then reaches no window; a window that had the keyboard loses it.
            record->mapped = false;
            record->keys_down.clear();
            post(record, WM_KILLFOCUS, 0, 0);
            break;
        case PropertyNotify: {
            // The window manager may still be acting on an earlier request:
            // after a quick minimize and restore, its iconic state would
            // otherwise minimize the window again behind the restore.
            if (static_cast<long>(event.xproperty.serial - record->state_serial) < 0)
                break;
            if (event.xproperty.atom == s.wm_state) {
                long wm_state = wm_state_of(record);
                if (wm_state == IconicState && !record->minimized) {
                    record->minimized = true;
                    post(record, WM_SIZE, SIZE_MINIMIZED, 0);
                } else if (wm_state == NormalState && record->minimized) {
                    record->minimized = false;
                    post(record, WM_SIZE, size_code(record),
                         make_lparam(record->width, record->height));
                }
            } else if (event.xproperty.atom == s.net_wm_state) {
                bool maximized = has_atom(record, s.net_wm_state, s.net_wm_state_max_vert) &&
                                 has_atom(record, s.net_wm_state, s.net_wm_state_max_horz);
                if (maximized != record->maximized) {
                    record->maximized = maximized;
                    post(record, WM_SIZE, size_code(record),
                         make_lparam(record->width, record->height));
                }
            }
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == s.wm_protocols && event.xclient.format == 32 &&
                static_cast<Atom>(event.xclient.data.l[0]) == s.wm_delete_window) {
                post(record, WM_CLOSE, 0, 0);
            }
            break;
        default:
            break;
    }
}

void drain_server_queue() {
    Display* d = display();
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        translate_event(event);
    }
    report_held_errors();
}

}  // namespace

bool try_open_display() {
    State& s = state();
    if (s.display != nullptr)
        return true;
    s.display = XOpenDisplay(nullptr);
    if (s.display == nullptr)
        return false;
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
    s.screen = DefaultScreen(s.display);
    // Held keys then repeat presses without releases in between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(s.display, True, &supported);
    auto atom = [&s](const char* name) { return XInternAtom(s.display, name, False); };
    s.wm_protocols = atom("WM_PROTOCOLS");
    s.wm_delete_window = atom("WM_DELETE_WINDOW");
    s.wm_state = atom("WM_STATE");
    s.net_wm_name = atom("_NET_WM_NAME");
    s.net_wm_state = atom("_NET_WM_STATE");
    s.net_wm_state_hidden = atom("_NET_WM_STATE_HIDDEN");
    s.net_wm_state_max_vert = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    s.net_wm_state_max_horz = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    s.net_supporting_wm_check = atom("_NET_SUPPORTING_WM_CHECK");
    s.net_wm_window_type = atom("_NET_WM_WINDOW_TYPE");
    s.net_wm_window_type_utility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    s.motif_wm_hints = atom("_MOTIF_WM_HINTS");
    s.utf8_string = atom("UTF8_STRING");
    // Xlib read the root window's RESOURCE_MANAGER as the connection opened.
    s.dpi = dpi_from_resources(XResourceManagerString(s.display));
    return true;
}

Display* display() {
    if (!try_open_display()) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(
            stderr,
            "platform: cannot open the X display \"%s\"; set DISPLAY to a running X server\n",
            name != nullptr ? name : "");
        std::fflush(stderr);
        std::exit(1);
    }
    return state().display;
}

int screen() {
    display();
    return state().screen;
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

void recreate_window(NativeWindowRecord* record, Visual* visual, int depth) {
    if (record->xid == 0)
        return;
    bool was_mapped = record->mapped;
    destroy_server_window(record);
    record->mapped = false;
    create_server_window(record, visual, depth);
    if (was_mapped)
        map_and_focus(record, false);
    XFlush(display());
}

bool window_manager_running() {
    State& s = state();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool running = false;
    if (XGetWindowProperty(s.display, RootWindow(s.display, s.screen), s.net_supporting_wm_check, 0,
                           1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        running = count == 1;
    }
    if (data != nullptr)
        XFree(data);
    return running;
}

NativeWindowRecord* find_live_window(WindowHandle window) {
    NativeWindowRecord* record = find_window(window);
    return record != nullptr && record->xid != 0 ? record : nullptr;
}

NativeWindowRecord* find_live_window(DeviceContextHandle dc) {
    NativeWindowRecord* record = find_window(dc);
    return record != nullptr && record->xid != 0 ? record : nullptr;
}

NativeWindowRecord* other_window_with_format(int pixel_format, ::Window excluded) {
    for (const auto& entry : state().windows) {
        NativeWindowRecord* record = entry.second.get();
        if (record->xid != 0 && record->xid != excluded && record->pixel_format == pixel_format)
            return record;
    }
    return nullptr;
}

ErrorTrap::ErrorTrap() {
    State& s = state();
    XSync(display(), False);
    previous_count_ = s.error_count;
    previous_trapping_ = s.trapping;
    s.trapping = true;
}

ErrorTrap::~ErrorTrap() {
    State& s = state();
    XSync(s.display, False);
    s.trapping = previous_trapping_;
}

bool ErrorTrap::failed() {
    State& s = state();
    XSync(s.display, False);
    return s.error_count != previous_count_;
}

// The calls of platform.h, for the choice in linux/backends.cpp.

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
                              const char16_t* title, std::uint32_t style, int x, int y, int width,
                              int height, WindowHandle parent, MenuHandle, InstanceHandle,
                              void* creation_data) {
    Display* d = display();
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
    if (NativeWindowRecord* owner = find_window(parent))
        record->parent_xid = owner->xid;
    record->x = x;
    record->y = y;
    record->width = clamp_extent(width);
    record->height = clamp_extent(height);
    s.windows[record->handle] = std::move(owned);
    s.by_dc[record->dc] = record;
    apply_size_limits(record, &record->width, &record->height);
    create_server_window(record, DefaultVisual(d, s.screen), DefaultDepth(d, s.screen));
    XFlush(d);
    WindowHandle handle = record->handle;
    if (X11::send_message(handle, WM_CREATE, 0, reinterpret_cast<LParam>(creation_data)) == -1) {
        X11::destroy_window(handle);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0)
        X11::show_window(handle, SW_SHOW);
    return handle;
}

bool destroy_window(WindowHandle window) {
    State& s = state();
    if (find_window(window) == nullptr)
        return false;
    X11::send_message(window, WM_DESTROY, 0, 0);
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr)
        return true;
    destroy_server_window(record);
    XFlush(s.display);
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        it = it->window == window ? s.queue.erase(it) : it + 1;
    }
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
    if (index == GWL_STYLE) {
        return static_cast<std::int32_t>(record->style | (record->mapped ? WS_VISIBLE : 0));
    }
    if (index == GWL_EXSTYLE)
        return static_cast<std::int32_t>(record->ex_style);
    return 0;
}

bool move_window(WindowHandle window, int x, int y, int width, int height, bool) {
    NativeWindowRecord* record = find_live_window(window);
    if (record == nullptr)
        return false;
    width = clamp_extent(width);
    height = clamp_extent(height);
    apply_size_limits(record, &width, &height);
    if (find_live_window(window) == nullptr)
        return false;
    configure(record, x, y, width, height);
    send_geometry(record, true);
    return true;
}

namespace {

bool show(WindowHandle window, int command) {
    NativeWindowRecord* record = find_live_window(window);
    if (record == nullptr)
        return false;
    bool was_visible = record->mapped;
    switch (command) {
        case SW_HIDE:
            if (record->mapped) {
                XWithdrawWindow(display(), record->xid, screen());
                XFlush(display());
                record->mapped = false;
            }
            break;
        case SW_SHOW:
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            if (!record->mapped && !record->minimized) {
                map_and_focus(record, command == SW_SHOW);
                send_geometry(record, false, record->x, record->y);
            }
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            restore(record);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            if (!record->minimized)
                minimize(record);
            break;
        case SW_MAXIMIZE:
            maximize(record);
            break;
        default:
            break;
    }
    return was_visible;
}

}  // namespace

bool show_window(WindowHandle window, int command) {
    Record::show_call({false, command, 0, 0});
    return show(window, command);
}

// NOTE: X11 has no window animation; the blend shows or hides at once.
bool animate_window(WindowHandle window, std::uint32_t time_ms, std::uint32_t flags) {
    Record::show_call({true, 0, time_ms, flags});
    NativeWindowRecord* record = find_live_window(window);
    if (record == nullptr)
        return false;
    if ((flags & AW_HIDE) != 0) {
        if (!record->mapped)
            return false;
        show(window, SW_HIDE);
        return true;
    }
    if (record->mapped)
        return false;
    show(window, SW_SHOW);
    return true;
}

// NOTE: X11 has no scale of its own: GNOME, KDE and Xfce tell clients theirs
// as the Xft.dpi resource, which holds for every window of the display.
// Windows stay in the screen's own pixels; the caller scales what it draws.
std::uint32_t get_dpi_for_window(WindowHandle) {
    display();
    return state().dpi;
}

bool set_window_text(WindowHandle window, const char16_t* text) {
    NativeWindowRecord* record = find_window(window);
    if (record == nullptr)
        return false;
    record->title = from_wide(text);
    if (record->xid == 0)
        return false;
    set_title_properties(record);
    XFlush(display());
    return true;
}

bool peek_message(Message* message, WindowHandle filter, std::uint32_t first_message,
                  std::uint32_t last_message, std::uint32_t remove) {
    drain_server_queue();
    return Queue::peek(state().queue, message, filter, first_message, last_message, remove);
}

}  // namespace X11

}  // namespace Platform
