/*
 * Declares one test-hook list in both X11::Testing and Wayland::Testing by expanding it with
 * IK_PLATFORM_DECLARE_CALL from backends.h, so the two backends present identical signatures. The
 * Platform::Testing pass-throughs name the hook in both namespaces for every entry, so a hook
 * added to the list must be defined in both backends or the program does not link.
 */
#pragma once

// The test hooks of the two Linux backends, each in its own namespace;
// linux/testing/hooks.cpp defines the Platform::Testing hooks, which pass each call
// to the backend of the run.

#include "platform/linux/backends.h"
#include "platform/testing/hooks.h"

// Each hook of a window system: F(result, name, (parameters), (arguments)).
#define IK_PLATFORM_TESTING_CALLS(F)                                                              \
    F(int, make_current_calls, (), ())                                                            \
    F(bool, server_geometry, (WindowHandle window, Geometry * geometry), (window, geometry))      \
    F(bool, server_is_mapped, (WindowHandle window), (window))                                    \
    F(std::string, server_title, (WindowHandle window), (window))                                 \
    F(std::string, server_utf8_title, (WindowHandle window), (window))                            \
    F(long, server_pixel, (WindowHandle window, int x, int y), (window, x, y))                    \
    F(bool, server_manager_hints, (WindowHandle window, ManagerHints * hints), (window, hints))   \
    F(unsigned long, native_id, (WindowHandle window), (window))                                  \
    F(unsigned long, native_visual_id, (WindowHandle window), (window))                           \
    F(bool, fake_motion, (int x, int y), (x, y))                                                  \
    F(bool, fake_button, (int button, bool press), (button, press))                               \
    F(bool, fake_key, (int virtual_key, bool press), (virtual_key, press))                        \
    F(bool, grab_keyboard_elsewhere, (bool grab), (grab))                                         \
    F(bool, send_close_request, (WindowHandle window), (window))                                  \
    F(bool, destroy_from_another_client, (WindowHandle window), (window))                         \
    F(bool, send_synthetic_configure, (WindowHandle window, int x, int y, int width, int height), \
      (window, x, y, width, height))                                                              \
    F(bool, window_manager_running, (), ())                                                       \
    F(void, sync, (), ())

namespace Platform {

namespace X11::Testing {
using Platform::Testing::Geometry;
using Platform::Testing::ManagerHints;
// The using-declarations above make Geometry and ManagerHints in the list name the shared
// Platform::Testing types, so these hooks take exactly the pointer types of the pass-throughs.
IK_PLATFORM_TESTING_CALLS(IK_PLATFORM_DECLARE_CALL)
}  // namespace X11::Testing

namespace Wayland::Testing {
using Platform::Testing::Geometry;
using Platform::Testing::ManagerHints;
// Expanded from the same list as X11's, so both namespaces always stay in step.
IK_PLATFORM_TESTING_CALLS(IK_PLATFORM_DECLARE_CALL)
}  // namespace Wayland::Testing

}  // namespace Platform
