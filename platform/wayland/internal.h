#pragma once

// State shared by the window half (window.cpp) and the EGL half
// (egl.cpp) of the Wayland backend.

#include <cstdint>
#include <set>
#include <string>

#include "platform/platform.h"

struct wl_display;
struct wl_surface;
struct wl_output;
struct wl_egl_window;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct libdecor_frame;

namespace Platform::Wayland {

struct NativeWindowRecord {
    WindowHandle handle = nullptr;
    DeviceContextHandle dc = nullptr;
    WindowProcedure procedure = nullptr;
    std::u16string class_name;
    std::u16string title;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;

    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    // Where the client draws the decorations: the frame that holds the
    // toplevel instead.
    libdecor_frame* frame = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional_scale = nullptr;

    // The size in the compositor's logical units, and the scale (in 120ths)
    // the buffer is drawn at; the client area in pixels follows from both.
    int logical_width = 1;
    int logical_height = 1;
    int scale = 120;
    // The fractional scale the compositor prefers, in 120ths; 0 until told.
    int preferred_scale = 0;
    std::set<wl_output*> outputs;
    // Size to come back to when a maximize ends.
    int restore_width = 1;
    int restore_height = 1;

    // Shown: the toplevel is meant to be on screen. Configured: the
    // compositor's first configure since then was acknowledged, so buffers
    // may be attached.
    bool shown = false;
    bool configured = false;
    bool minimized = false;
    bool maximized = false;
    // A configure on its way: its size (0 lets the window choose) and state.
    int pending_width = 0;
    int pending_height = 0;
    bool pending_maximized = false;

    // Held keys (evdev codes), to mark repeated presses.
    std::set<std::uint32_t> keys_down;

    int pixel_format = 0;
    void* egl_config = nullptr;
    wl_egl_window* egl_window = nullptr;
    void* egl_surface = nullptr;
};

wl_display* display();
NativeWindowRecord* find_window(WindowHandle window);
NativeWindowRecord* find_window(DeviceContextHandle dc);
int pixel_width(const NativeWindowRecord* record);
int pixel_height(const NativeWindowRecord* record);

// The EGL half's part in a window's life: the buffer follows the window's
// pixel size; a window going away leaves no context current on its surface.
void resize_buffer(NativeWindowRecord* record);
void forget_surface(NativeWindowRecord* record);
int make_current_count();

}  // namespace Platform::Wayland
