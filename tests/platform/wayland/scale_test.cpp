// The Wayland backend's scale arithmetic, which neither compositor at hand
// exercises at fractional scales.

#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/scale.h"

namespace {

using namespace Platform::Wayland;

TEST(WaylandScale, AWindowTakesThePreferredFractionOrTheFinestOutputsWholeScale) {
    struct Case {
        const char* name;
        int preferred;
        std::vector<int> outputs;
        int expected;
    };
    const Case cases[] = {
        {"on no output yet", 0, {}, 120},
        {"one output at 100 %", 0, {1}, 120},
        {"one output at 200 %", 0, {2}, 240},
        {"across 100 % and 300 % outputs", 0, {1, 3, 2}, 360},
        {"the compositor prefers 150 %", 180, {2}, 180},
        {"the compositor prefers 125 %", 150, {}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            Scale::window_scale(c.preferred, c.outputs.data(), static_cast<int>(c.outputs.size())),
            c.expected);
    }
}

TEST(WaylandScale, SizesRoundTripBetweenLogicalUnitsAndPixels) {
    struct Case {
        int scale;
        int logical;
        int pixels;
    };
    // Rounded half away from zero, as the fractional-scale protocol asks.
    const Case cases[] = {
        {120, 1024, 1024}, {240, 1024, 2048}, {360, 768, 2304},  {180, 1024, 1536},
        {180, 1, 2},       {150, 1023, 1279}, {150, 1024, 1280}, {210, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.logical) + " at " + std::to_string(c.scale));
        EXPECT_EQ(Scale::to_pixels(c.logical, c.scale), c.pixels);
        EXPECT_EQ(Scale::to_logical(c.pixels, c.scale), c.logical);
    }
    // A request in pixels never asks the compositor for nothing.
    EXPECT_EQ(Scale::to_logical(0, 240), 1);
    EXPECT_EQ(Scale::to_logical(1, 240), 1);
    EXPECT_EQ(Scale::to_pixels(100000, 240), 32767);
}

TEST(WaylandScale, PointerPositionsLandOnThePixelUnderThem) {
    struct Case {
        double logical;
        int scale;
        int pixel;
    };
    const Case cases[] = {
        {0.0, 240, 0},   {0.25, 240, 0},   {0.5, 240, 1},   {100.75, 240, 201}, {10.0, 180, 15},
        {10.5, 180, 15}, {-0.25, 120, -1}, {-0.5, 240, -1}, {511.99, 120, 511},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.logical) + " at " + std::to_string(c.scale));
        const auto fixed = static_cast<std::int32_t>(c.logical * 256);
        EXPECT_EQ(Scale::position_to_pixels(fixed, c.scale), c.pixel);
    }
}

TEST(WaylandScale, DotsPerInchFollowTheScale) {
    EXPECT_EQ(Scale::dpi(120), 96u);
    EXPECT_EQ(Scale::dpi(180), 144u);
    EXPECT_EQ(Scale::dpi(240), 192u);
    EXPECT_EQ(Scale::dpi(150), 120u);
    EXPECT_TRUE(Scale::is_integer(240));
    EXPECT_FALSE(Scale::is_integer(180));
}

// A cursor as large as the desktop asks, sharp at the window's scale: 48
// logical pixels are 96 at 200 %, and a fractional scale draws at the whole
// one above it.
TEST(WaylandScale, TheCursorTakesTheDesktopsSizeTimesTheScale) {
    struct Case {
        const char* setting;
        int scale;
        int pixels;
    };
    const Case cases[] = {
        {nullptr, 120, 24},
        {"", 240, 48},
        {"48", 120, 48},
        {"48", 240, 96},
        {"48", 180, 96},
        {"32", 150, 64},
        {"256", 120, 256},
        {"64", 360, 192},
        // Not a size: the usual 24.
        {"0", 120, 24},
        {"257", 120, 24},
        {"-8", 120, 24},
        {"big", 240, 48},
        {"48px", 120, 24},
        {"99999999999", 120, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "(none)") + " at " +
                     std::to_string(c.scale));
        EXPECT_EQ(Scale::cursor_pixels(c.setting, c.scale), c.pixels);
    }
}

}  // namespace
