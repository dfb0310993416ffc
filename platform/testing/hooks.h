#pragma once

// The test hooks every backend provides, for tests of the platform layer and
// of the libraries above it, in the test-support library platform_testing,
// which only tests link (the installed libraries carry none of it): they
// drive the real window system (fake input, close requests) and read back
// what it holds, without naming any of its types, and replace the clock with
// a controllable one. "The window system"
// is the X server for X11, the system itself for Win32 and the page for the
// browser. A hook its system has no counterpart for answers false, -1, 0 or
// nothing (the browser's page is driven and read from outside, through
// DevTools, so every window-system hook there answers so).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/record.h"

namespace Platform::Testing {

// A replacement for the millisecond clock and the 1 ms wait. Either function
// may be null to keep the real one.
using ClockHooks = Record::ClockHooks;

// Installs the hooks (copied); null restores the real clock and wait.
void set_clock_hooks(const ClockHooks* hooks);

// How often the timer resolution was raised and released since start.
int timer_period_begins();
int timer_period_ends();

// How often a rendering context was made current or released since start.
int make_current_calls();

// One call of show_window (animated false, with its command) or of
// animate_window (animated true, with its time and flags).
using ShowCall = Record::ShowCall;

// Keeps the show and animate calls and the messages handed to the default
// window procedure from now on, for the takes below; turned off (as at
// start), it drops what it kept and keeps nothing.
void keep_record(bool keep);

// The show and animate calls kept since the last take, oldest first.
std::vector<ShowCall> take_show_calls();

// The messages kept as handed to the default window procedure since the
// last take, oldest first.
std::vector<std::uint32_t> take_default_messages();

struct Geometry {
    int x;
    int y;
    int width;
    int height;
};

// The client area as the window system holds it, in screen coordinates.
bool server_geometry(WindowHandle window, Geometry* geometry);
bool server_is_mapped(WindowHandle window);
// The title as the window system holds it: as Latin-1 bytes (X11's WM_NAME)
// and as UTF-8 (X11's _NET_WM_NAME, Win32's window text).
std::string server_title(WindowHandle window);
std::string server_utf8_title(WindowHandle window);
// The colour the screen shows at a client pixel, as 0xRRGGBB; -1 if unreadable.
long server_pixel(WindowHandle window, int x, int y);
// What a window manager would read from the window.
struct ManagerHints {
    unsigned long transient_for;  // native id of the owner, or 0
    bool utility;                 // typed as a tool window
    bool undecorated;             // asks for no frame
    bool fixed_size;              // minimum and maximum size equal
};
bool server_manager_hints(WindowHandle window, ManagerHints* hints);
// The id tools such as xdotool know the window by: its X id (under Wine, the
// X window Wine made for it).
unsigned long native_id(WindowHandle window);
// The visual (X11) or pixel format (Win32) the window was created with.
unsigned long native_visual_id(WindowHandle window);

// Input the way a user's takes (X11's test extension, Win32's SendInput);
// positions are in screen coordinates, buttons are 1 left, 2 middle, 3 right,
// 4-7 wheel.
bool fake_motion(int x, int y);
bool fake_button(int button, bool press);
// Presses or releases the key that produces the given virtual-key code.
bool fake_key(int virtual_key, bool press);
// A second client takes the whole keyboard, as a window manager's or a screen
// locker's grab would, or gives it back; true when the window system agreed,
// false where it has no such grab.
bool grab_keyboard_elsewhere(bool grab);
// Sends the close request a user's close button makes (X11's
// WM_DELETE_WINDOW, Win32's SC_CLOSE).
bool send_close_request(WindowHandle window);
// Destroys the window from outside the program, as another client would;
// the handle stays known to the platform. False where no other program can.
bool destroy_from_another_client(WindowHandle window);
// Tells the window it has the given client geometry from outside, as any X
// client (a window manager among them) may with a synthetic ConfigureNotify;
// false where the window system has no such message.
bool send_synthetic_configure(WindowHandle window, int x, int y, int width, int height);
// Whether a window manager (on X11, an EWMH one) manages the windows.
bool window_manager_running();
// Waits until the window system has handled every request and queued its events.
void sync();

}  // namespace Platform::Testing
