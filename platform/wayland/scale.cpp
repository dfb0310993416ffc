/*
 * Stateless conversions between logical units and pixels at a scale held in 120ths, plus the DPI
 * and cursor sizes that follow from a scale; extents are clamped to at most 32767, positions are
 * not.
 */
#include "platform/wayland/scale.h"

#include <algorithm>
#include <cmath>

namespace Platform::Wayland::Scale {

// A preferred fractional scale wins outright; otherwise outputs at 1 and 2 give 240.
int window_scale(int preferred_fractional, const int* output_scales, int output_count) {
    if (preferred_fractional > 0)
        return preferred_fractional;
    int largest = 0;
    for (int i = 0; i < output_count; ++i)
        largest = std::max(largest, output_scales[i]);
    return largest > 0 ? largest * unit : unit;
}

int to_pixels(int logical, int scale) {
    const long long scaled = static_cast<long long>(logical) * scale;
    // Example: 101 logical at 180 is 18180; adding 60 gives 152 pixels, so 151.5 rounds up.
    const long long rounded =
        scaled >= 0 ? (scaled + unit / 2) / unit : -((-scaled + unit / 2) / unit);
    return static_cast<int>(std::clamp<long long>(rounded, -32767, 32767));
}

int to_logical(int pixels, int scale) {
    // A non-positive scale counts as 100 %, which also keeps the division below from dividing by
    // zero.
    if (scale <= 0)
        scale = unit;
    // Example: 151 pixels at 180 is (18120 + 90) / 180, so 101 logical.
    const long long logical = (static_cast<long long>(pixels) * unit + scale / 2) / scale;
    return static_cast<int>(std::clamp<long long>(logical, 1, 32767));
}

int position_to_pixels(std::int32_t fixed, int scale) {
    // Pixels are counted from the surface's corner; a position within a
    // pixel belongs to it, also left of and above the surface.
    const double pixels = static_cast<double>(fixed) / 256.0 * scale / unit;
    // Floor, not truncation, puts -0.5 in pixel -1; the small epsilon stops a product a hair under
    // a whole number from dropping a pixel.
    return static_cast<int>(std::floor(pixels + 1e-9));
}

std::uint32_t dpi(int scale) {
    return static_cast<std::uint32_t>((96LL * std::max(scale, 1) + unit / 2) / unit);
}

int cursor_buffer_scale(int scale) {
    // Example: 180 gives (180 + 119) / 120 = 2.
    return std::max(1, (scale + unit - 1) / unit);
}

int cursor_pixels(const char* size_setting, int scale) {
    int size = 0;
    if (size_setting != nullptr && *size_setting != '\0') {
        // Any non-digit sets 1000, which ends the loop and falls back to 24. Example: "32" at 180
        // gives 64.
        for (const char* c = size_setting; *c != '\0' && size <= 256; ++c)
            size = *c >= '0' && *c <= '9' ? size * 10 + (*c - '0') : 1000;
    }
    if (size < 1 || size > 256)
        size = 24;
    return size * cursor_buffer_scale(scale);
}

}  // namespace Platform::Wayland::Scale
