/*
 * Picks the camera's vertical field of view so that views narrower than 4 : 3 can keep the
 * desktop's horizontal span, and gives the resulting shrink factor for pixel-sized marks.
 */
#include "app/framing.h"

#include <algorithm>
#include <cmath>

#include "math/matrix.h"

float vertical_field_of_view(int width, int height, bool keep_width) {
    constexpr float desktop = 45.0f;
    constexpr float desktop_aspect = 4.0f / 3.0f;
    if (!keep_width || width < 1 || height < 1)
        return desktop;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (aspect >= desktop_aspect)
        return desktop;
    // Half the view's width at unit distance, as at 4 : 3, over its aspect.
    const float half_height = std::tan(deg_to_rad(desktop / 2.0f)) * desktop_aspect / aspect;
    return std::min(2.0f * rad_to_deg(std::atan(half_height)), 170.0f);
}

float framing_scale(int width, int height, bool keep_width) {
    const float half = deg_to_rad(vertical_field_of_view(width, height, keep_width) / 2.0f);
    // At 600 x 800 this is 0.4142 / 0.7364, or 0.5625, which is the view's aspect over 4 : 3.
    return std::tan(deg_to_rad(45.0f / 2.0f)) / std::tan(half);
}
