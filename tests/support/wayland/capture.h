#pragma once

// Screenshots of a headless sway's output, taken with grim.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/wayland/sway_server.h"

namespace test_support {

// Rows top to bottom, each pixel 0xRRGGBB.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Captures the whole output, or, when w and h are positive, the region of
// w x h at (x, y) in layout logical coordinates; at output scale s the image
// has s times as many pixels per side. Sway draws its cursor into the
// capture. False when grim failed or wrote no image.
bool capture(const SwayServer& server, RgbImage* image, int x = 0, int y = 0, int w = 0, int h = 0);

// Reads a binary PPM (P6, maxval 255); false on anything else or on
// truncated data.
bool parse_ppm(const std::string& data, RgbImage* image);

}  // namespace test_support
