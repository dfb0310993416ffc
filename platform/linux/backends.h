#pragma once

// The Linux program holds two backends of the window-system services, X11 +
// GLX and Wayland + EGL, and uses one of them for the whole run: Wayland when
// a compositor answers and EGL can draw OpenGL 4 on it, X11 otherwise. Each backend
// defines the calls below in its own namespace; linux/backends.cpp defines
// the Platform:: calls, which pass each call to the chosen backend.

#include <cstdint>
#include <string>

#include "platform/platform.h"

// Each window-system call: F(result, name, (parameters), (arguments)).
#define IK_PLATFORM_WINDOW_CALLS(F)                                                                \
    F(std::uint16_t, register_class, (const WindowClass* window_class), (window_class))            \
    F(bool, unregister_class, (const char16_t* class_name, InstanceHandle instance),               \
      (class_name, instance))                                                                      \
    F(WindowHandle, create_window_ex,                                                              \
      (std::uint32_t ex_style, const char16_t* class_name, const char16_t* title,                  \
       std::uint32_t style, int x, int y, int width, int height, WindowHandle parent,              \
       MenuHandle menu, InstanceHandle instance, void* creation_data),                             \
      (ex_style, class_name, title, style, x, y, width, height, parent, menu, instance,            \
       creation_data))                                                                             \
    F(bool, destroy_window, (WindowHandle window), (window))                                       \
    F(DeviceContextHandle, get_dc, (WindowHandle window), (window))                                \
    F(int, release_dc, (WindowHandle window, DeviceContextHandle dc), (window, dc))                \
    F(LResult, send_message,                                                                       \
      (WindowHandle window, std::uint32_t message, WParam first, LParam second),                   \
      (window, message, first, second))                                                            \
    F(std::int32_t, get_window_long, (WindowHandle window, int index), (window, index))            \
    F(bool, move_window, (WindowHandle window, int x, int y, int width, int height, bool repaint), \
      (window, x, y, width, height, repaint))                                                      \
    F(bool, show_window, (WindowHandle window, int command), (window, command))                    \
    F(bool, animate_window, (WindowHandle window, std::uint32_t time_ms, std::uint32_t flags),     \
      (window, time_ms, flags))                                                                    \
    F(bool, set_window_text, (WindowHandle window, const char16_t* text), (window, text))          \
    F(std::uint32_t, get_dpi_for_window, (WindowHandle window), (window))                          \
    F(bool, peek_message,                                                                          \
      (Message * message, WindowHandle filter, std::uint32_t first_message,                        \
       std::uint32_t last_message, std::uint32_t remove),                                          \
      (message, filter, first_message, last_message, remove))                                      \
    F(int, describe_pixel_format,                                                                  \
      (DeviceContextHandle dc, int index, std::uint32_t bytes, PixelFormatDescriptor* descriptor), \
      (dc, index, bytes, descriptor))                                                              \
    F(bool, set_pixel_format,                                                                      \
      (DeviceContextHandle dc, int index, const PixelFormatDescriptor* descriptor),                \
      (dc, index, descriptor))                                                                     \
    F(int, get_pixel_format, (DeviceContextHandle dc), (dc))                                       \
    F(bool, swap_buffers, (DeviceContextHandle dc), (dc))                                          \
    F(RenderContextHandle, wgl_create_context, (DeviceContextHandle dc), (dc))                     \
    F(bool, wgl_make_current, (DeviceContextHandle dc, RenderContextHandle context),               \
      (dc, context))                                                                               \
    F(bool, wgl_delete_context, (RenderContextHandle context), (context))                          \
    F(RenderContextHandle, wgl_create_context_attribs,                                             \
      (DeviceContextHandle dc, RenderContextHandle share, const int* attributes),                  \
      (dc, share, attributes))                                                                     \
    F(bool, wgl_is_extension_supported, (const char* name), (name))                                \
    F(bool, wgl_swap_interval, (int interval), (interval))

#define IK_PLATFORM_DECLARE_CALL(result, name, parameters, arguments) result name parameters;

namespace Platform {

namespace X11 {
IK_PLATFORM_WINDOW_CALLS(IK_PLATFORM_DECLARE_CALL)
// Opens the display, or answers false (quietly) when there is none.
bool try_open_display();
}  // namespace X11

namespace Wayland {
IK_PLATFORM_WINDOW_CALLS(IK_PLATFORM_DECLARE_CALL)
// Connects to the compositor and reads its globals, or answers false
// (quietly) when there is none or it lacks what a window needs.
bool try_connect();
// Whether EGL on the connection can draw the program's windows: it
// initialises, offers a single-sample OpenGL window config and makes an
// OpenGL 4 core context. When not, `missing` says what fails.
bool egl_can_draw(std::string* missing);
}  // namespace Wayland

namespace Linux {

enum class Backend { X11, Wayland };

// The backend of this run, chosen at the first call that needs one:
// Wayland where a compositor answers and EGL draws OpenGL 4 on it, X11
// otherwise. With neither, says what is missing on each in one line and
// exits with status 1.
Backend backend();

}  // namespace Linux

}  // namespace Platform
