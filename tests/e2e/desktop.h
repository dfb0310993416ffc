#pragma once

// The real ik-demo program on a desktop, worked as a user works it, whatever
// the window system: the verbs the end-to-end scenarios are written in. Each
// window system has a driver of its own (demo_driver.h for X11, which also
// drives a Windows build under Wine; wayland_demo.h for a Wayland
// compositor).

#include <functional>
#include <memory>
#include <string>

#include "scene.h"

namespace e2e {

class Desktop {
public:
    virtual ~Desktop() = default;

    // Starts the program and waits for its window to be shown.
    virtual void start() = 0;
    virtual bool running() = 0;
    // Waits for the program to end; false on timeout. The exit status is in
    // exit_code (or -signal).
    virtual bool wait_exit(double seconds) = 0;
    virtual std::string read_stdout() const = 0;
    virtual std::string read_stderr() const = 0;

    // The client area as the screen shows it, in its pixels.
    virtual Image capture() = 0;
    // Captures until the predicate holds or the time is up; the last capture
    // stays in `last`.
    bool wait_for(const std::function<bool(const Image&)>& predicate, double seconds);

    // Input, positions in the client area's pixels; buttons 1 left, 2 middle,
    // 3 right, 4 and 5 a wheel notch away from and towards the user.
    virtual void move(int client_x, int client_y) = 0;
    virtual void button(int number, bool press) = 0;
    // Presses or releases the key that gives the X keysym of that name.
    virtual void key(const char* keysym_name, bool press) = 0;
    void tap(const char* keysym_name);

    // The keyboard layout (an xkeyboard-config name: "de", "se") the keys
    // that follow are pressed on and the program reads them by, from before
    // the program starts; key() then presses the key that gives the keysym
    // on that layout. False where this desktop cannot change it.
    virtual bool use_layout(const char* layout) = 0;
    // The key repeat the window system announces: the delay before the
    // first repeat and the repeats a second; false where it cannot tell.
    virtual bool repeat_timing(int* delay_ms, double* rate) = 0;

    // The close request a window's close button makes.
    virtual void send_close_request() = 0;
    // The window taken off the screen by the window system, as a user's
    // minimise does; false where this desktop cannot.
    virtual bool hide() = 0;
    // Another client takes the keyboard from the window (true) or gives it
    // back (false); false where this desktop cannot.
    virtual bool take_keyboard(bool away) = 0;
    // Waits until the window system has passed on what was sent, then lets
    // the program run for a while to take it in.
    virtual void settle(double seconds) = 0;
    // Pixels of the client area to a unit of the desktop's own size (2 on a
    // screen scaled to 200 %).
    virtual double scale() const = 0;
    // The same kind of desktop at another integer scale, for a program of its
    // own, not yet started; null where this desktop cannot be had at that
    // scale. It may share this one's screen and settings: start it once this
    // one's program has ended.
    virtual std::unique_ptr<Desktop> at_scale(int scale) = 0;

    int exit_code = -1000;
    Image last;

protected:
    // wait_for with pictures taken by `take`.
    bool wait_for_pictures(const std::function<Image()>& take,
                           const std::function<bool(const Image&)>& predicate, double seconds);
};

}  // namespace e2e
