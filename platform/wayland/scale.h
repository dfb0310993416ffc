#pragma once

// The arithmetic of a Wayland window's scale, kept apart from the protocol so
// that it can be checked without a compositor. A scale is held in 120ths, as
// the fractional-scale protocol sends it: 120 is 100 %, 180 is 150 %, 240 is
// 200 %. The window's size is chosen in logical units (the compositor's); its
// buffer, and with it the positions the window procedure sees, in pixels.

#include <cstdint>

namespace Platform::Wayland::Scale {

constexpr int unit = 120;

// The scale a window has on the outputs it is shown on: the fractional one
// the compositor prefers when it says one, otherwise the largest integer
// scale among the outputs (a window across two screens is drawn sharp for
// the finer one); 100 % before it is on any.
int window_scale(int preferred_fractional, const int* output_scales, int output_count);

// A logical extent in pixels: rounded half away from zero, as the
// fractional-scale protocol asks; at an integer scale a whole multiple.
int to_pixels(int logical, int scale);

// A pixel extent in logical units, at least 1: the size a window procedure's
// request in pixels asks of the compositor.
int to_logical(int pixels, int scale);

// A surface-local logical position (as wl_fixed_t, in 256ths) in pixels.
int position_to_pixels(std::int32_t fixed, int scale);

// The dots per inch a window at the scale is shown at: 96 at 100 %.
std::uint32_t dpi(int scale);

// The whole scale a cursor image is drawn at: the window's, rounded up.
int cursor_buffer_scale(int scale);

// The cursor's size in pixels at the window's scale: the desktop's size in
// logical units (the value of XCURSOR_SIZE, as libwayland-cursor programs
// read it; 24 without one, or with one that is not a whole number from 1 to
// 256) times cursor_buffer_scale.
int cursor_pixels(const char* size_setting, int scale);

// Whether the scale is a whole number, so that wl_surface.set_buffer_scale
// can carry it without a viewport.
inline bool is_integer(int scale) {
    return scale % unit == 0;
}

}  // namespace Platform::Wayland::Scale
