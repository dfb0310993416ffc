// Probes and fake input for tests, through the server and its test extension.

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>

#include "platform/linux/testing/hooks.h"
#include "platform/x11/internal.h"

namespace Platform {
namespace X11 {
int make_current_count();

namespace Testing {
namespace {

// A missing window, a missing property or one of another type gives empty text, since format is
// then not 8. The length is counted in 32-bit units, so up to 16384 bytes are read. Xlib's buffer
// is freed whenever one came back, whether or not it was used.
std::string read_text_property(WindowHandle window, const char* property, const char* type) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    if (record == nullptr)
        return {};
    Display* d = X11::display();
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, record->xid, XInternAtom(d, property, False), 0, 4096, False,
                           XInternAtom(d, type, False), &actual, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr)
        XFree(data);
    return text;
}

// Letters map to lowercase keysyms because a key is found by its unshifted symbol: 'C' gives XK_a
// + 2, which is XK_c. ASCII digits are already their own keysyms, and F1 to F12 run in one block
// in both schemes. Any other key gives NoSymbol, which fake_key turns into false.
KeySym key_symbol(int key) {
    if (key >= 'A' && key <= 'Z')
        return XK_a + static_cast<KeySym>(key - 'A');
    if (key >= '0' && key <= '9')
        return static_cast<KeySym>(key);
    if (key >= VK_F1 && key <= VK_F12)
        return XK_F1 + static_cast<KeySym>(key - VK_F1);
    switch (key) {
        case VK_ESCAPE:
            return XK_Escape;
        case VK_SHIFT:
            return XK_Shift_L;
        case VK_CONTROL:
            return XK_Control_L;
        case VK_MENU:
            return XK_Alt_L;
        case VK_SPACE:
            return XK_space;
        case VK_RETURN:
            return XK_Return;
        case VK_TAB:
            return XK_Tab;
        case VK_BACK:
            return XK_BackSpace;
        case VK_LEFT:
            return XK_Left;
        case VK_UP:
            return XK_Up;
        case VK_RIGHT:
            return XK_Right;
        case VK_DOWN:
            return XK_Down;
        default:
            return NoSymbol;
    }
}

}  // namespace

int make_current_calls() {
    return X11::make_current_count();
}

// Asks the server rather than the record, so the two can be compared. The position is the client
// area's origin translated to root coordinates, so a window manager's frame does not shift it.
bool server_geometry(WindowHandle window, Geometry* geometry) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    if (record == nullptr || geometry == nullptr)
        return false;
    Display* d = X11::display();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, record->xid, &attributes))
        return false;
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(d, record->xid, RootWindow(d, X11::screen()), 0, 0, &x, &y, &child);
    *geometry = {x, y, attributes.width, attributes.height};
    return true;
}

// Both IsViewable and IsUnviewable count as mapped; only a window that was never mapped, or was
// withdrawn, gives false.
bool server_is_mapped(WindowHandle window) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    if (record == nullptr)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(X11::display(), record->xid, &attributes))
        return false;
    return attributes.map_state != IsUnmapped;
}

std::string server_title(WindowHandle window) {
    return read_text_property(window, "WM_NAME", "STRING");
}

std::string server_utf8_title(WindowHandle window) {
    return read_text_property(window, "_NET_WM_NAME", "UTF8_STRING");
}

// A 1x1 image taken under an ErrorTrap: a point off the window, or a window that cannot be read,
// gives -1 instead of an X error printed by on_x_error.
long server_pixel(WindowHandle window, int x, int y) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    if (record == nullptr)
        return -1;
    X11::ErrorTrap trap;
    XImage* image = XGetImage(X11::display(), record->xid, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr || trap.failed()) {
        if (image != nullptr)
            XDestroyImage(image);
        return -1;
    }
    unsigned long pixel = XGetPixel(image, 0, 0);
    // Shifts the mask down to its lowest set bit and then scales the channel to 0..255. A 5-bit
    // red mask 0xF800 becomes 0x1F, so a value of 31 gives 255 and a value of 16 gives 16 * 255 /
    // 31 = 131.
    auto channel = [pixel](unsigned long mask) {
        if (mask == 0)
            return 0ul;
        unsigned long value = pixel & mask;
        while ((mask & 1) == 0) {
            mask >>= 1;
            value >>= 1;
        }
        return mask == 0xFF ? value : value * 255 / mask;
    };
    // The result is packed as 0xRRGGBB.
    long rgb = static_cast<long>((channel(image->red_mask) << 16) |
                                 (channel(image->green_mask) << 8) | channel(image->blue_mask));
    XDestroyImage(image);
    return rgb;
}

// Every hint starts cleared and is set only from a property that could be read, so the result is
// true even when the window has none. Only the first window-type atom is compared.
bool server_manager_hints(WindowHandle window, ManagerHints* hints) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    if (record == nullptr || hints == nullptr)
        return false;
    Display* d = X11::display();
    *hints = {0, false, false, false};
    ::Window owner = 0;
    if (XGetTransientForHint(d, record->xid, &owner))
        hints->transient_for = owner;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, record->xid, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), 0, 8,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count >= 1) {
        hints->utility = reinterpret_cast<const Atom*>(data)[0] ==
                         XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    }
    if (data != nullptr)
        XFree(data);
    data = nullptr;
    Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    if (XGetWindowProperty(d, record->xid, motif, 0, 5, False, motif, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && count == 5) {
        const long* values = reinterpret_cast<const long*>(data);
        // Bit 2 of the flags says the decorations field counts, and 0 there means none. This is
        // the {2, 0, 0, 0, 0} that set_window_properties writes; Xlib returns format-32 items as
        // longs.
        hints->undecorated = (values[0] & 2) != 0 && values[2] == 0;
    }
    if (data != nullptr)
        XFree(data);
    XSizeHints size;
    long supplied = 0;
    if (XGetWMNormalHints(d, record->xid, &size, &supplied) && (size.flags & PMinSize) &&
        (size.flags & PMaxSize)) {
        // Equal minimum and maximum on both axes is what set_normal_hints writes for a window
        // without WS_THICKFRAME.
        hints->fixed_size = size.min_width == size.max_width && size.min_height == size.max_height;
    }
    return true;
}

// 0 once the server window is gone.
unsigned long native_id(WindowHandle window) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    return record != nullptr ? record->xid : 0;
}

unsigned long native_visual_id(WindowHandle window) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    return record != nullptr ? XVisualIDFromVisual(record->visual) : 0;
}

// The fake event is flushed at once, but it is delivered later. The caller syncs and peeks before
// it looks for the message.
bool fake_motion(int x, int y) {
    Display* d = X11::display();
    bool done = XTestFakeMotionEvent(d, X11::screen(), x, y, CurrentTime) != 0;
    XFlush(d);
    return done;
}

bool fake_button(int button, bool press) {
    Display* d = X11::display();
    bool done = XTestFakeButtonEvent(d, static_cast<unsigned>(button), press, CurrentTime) != 0;
    XFlush(d);
    return done;
}

bool fake_key(int virtual_key, bool press) {
    Display* d = X11::display();
    KeySym symbol = key_symbol(virtual_key);
    if (symbol == NoSymbol)
        return false;
    // 0 when no key of the current keymap yields the symbol.
    KeyCode code = XKeysymToKeycode(d, symbol);
    if (code == 0)
        return false;
    bool done = XTestFakeKeyEvent(d, code, press, CurrentTime) != 0;
    XFlush(d);
    return done;
}

// A second client grabbing the keyboard makes our window see FocusOut with mode NotifyGrab, which
// translate_event answers by clearing keys_down. The connection is opened on the first call only;
// if that open failed, every call returns false. The sync puts the grab or ungrab into effect
// before returning.
bool grab_keyboard_elsewhere(bool grab) {
    // Kept open for the run: closing it would end the grab.
    static Display* other = XOpenDisplay(DisplayString(X11::display()));
    if (other == nullptr)
        return false;
    bool done = true;
    if (grab) {
        done = XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync,
                             CurrentTime) == GrabSuccess;
    } else {
        XUngrabKeyboard(other, CurrentTime);
    }
    XSync(other, False);
    return done;
}

namespace {

// Sends the window an event as another client would: the caller fills in
// the event's fields with the window's X id. False when the window is gone.
template <typename Fill>
bool send_to_window(WindowHandle window, long mask, Fill fill) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    if (record == nullptr)
        return false;
    Display* d = X11::display();
    XEvent event;
    // Zeroed, so that any field the fill leaves unset is 0.
    std::memset(&event, 0, sizeof event);
    fill(d, record->xid, event);
    // With an empty mask the event goes to the client that created the window, which is this one.
    // Either way the event carries send_event, so translate_event treats it as synthetic.
    bool done = XSendEvent(d, record->xid, False, mask, &event) != 0;
    XFlush(d);
    return done;
}

}  // namespace

// The same message a window manager sends; translate_event turns it into WM_CLOSE.
bool send_close_request(WindowHandle window) {
    return send_to_window(window, NoEventMask, [](Display* d, ::Window xid, XEvent& event) {
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
    });
}

// Because the destroy comes from another connection, ours sees a DestroyNotify for a window it
// still has in by_xid. translate_event then forgets the window without destroying it and posts
// WM_DESTROY. The sync makes the destroy reach the server before that connection closes.
bool destroy_from_another_client(WindowHandle window) {
    X11::NativeWindowRecord* record = X11::find_live_window(window);
    if (record == nullptr)
        return false;
    Display* other = XOpenDisplay(DisplayString(X11::display()));
    if (other == nullptr)
        return false;
    XDestroyWindow(other, record->xid);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

bool send_synthetic_configure(WindowHandle window, int x, int y, int width, int height) {
    // Being synthetic, this passes the serial check in translate_event, but its size is ignored
    // there and read from the server again. StructureNotifyMask matches what create_server_window
    // selects.
    return send_to_window(window, StructureNotifyMask, [&](Display*, ::Window xid, XEvent& event) {
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = xid;
        event.xconfigure.window = xid;
        event.xconfigure.x = x;
        event.xconfigure.y = y;
        event.xconfigure.width = width;
        event.xconfigure.height = height;
    });
}

bool window_manager_running() {
    // Opens the display first: the inner check reads the state's display without opening it.
    X11::display();
    return X11::window_manager_running();
}

// A round trip; events it brings in wait in Xlib's queue until peek_message drains them.
void sync() {
    XSync(X11::display(), False);
}

}  // namespace Testing
}  // namespace X11
}  // namespace Platform
