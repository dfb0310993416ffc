// The camera's field of view for the view's shape: the page keeps the width
// the scene is framed for when the view is narrower than 4 : 3.

#include <gtest/gtest.h>

#include "app/framing.h"

namespace {

TEST(Framing, NarrowViewsThatKeepTheWidthWidenTheFieldOfView) {
    // Wider: 2 atan(tan(22.5 degrees) * (4 / 3) / aspect), worked out by hand.
    const struct {
        int width, height;
        bool keep_width;
        float degrees;
    } cases[] = {
        {1024, 768, true, 45.0f},
        {800, 600, true, 45.0f},
        {1600, 900, true, 45.0f},
        {768, 1024, true, 72.7344f},
        {600, 600, true, 57.8224f},
        // A phone upright: 390 x 844 CSS pixels at a pixel ratio of 2.52.
        {984, 2130, true, 100.1768f},
        {100, 1000, true, 159.4738f},
        // Past 1 : 20 the view stops widening short of 180 degrees.
        {1, 100, true, 170.0f},
        // The desktop keeps 45 degrees at every shape.
        {768, 1024, false, 45.0f},
        {984, 2130, false, 45.0f},
        // A minimised window has no shape.
        {0, 768, true, 45.0f},
        {1024, 0, true, 45.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(vertical_field_of_view(c.width, c.height, c.keep_width), c.degrees, 1e-3f)
            << c.width << " x " << c.height << (c.keep_width ? " keeping the width" : "");
    }
}

TEST(Framing, TheSceneShrinksByAsMuchAsANarrowViewWidens) {
    // tan(22.5 degrees) / tan(fov / 2): for a widened view the aspect over 4 : 3.
    const struct {
        int width, height;
        bool keep_width;
        float scale;
    } cases[] = {
        {1024, 768, true, 1.0f},
        {1600, 900, true, 1.0f},
        {768, 1024, true, 0.5625f},
        {600, 600, true, 0.75f},
        {984, 2130, true, 0.346479f},
        // At the 170-degree stop: tan(22.5) / tan(85).
        {1, 100, true, 0.0362390f},
        {984, 2130, false, 1.0f},
        {0, 768, true, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(framing_scale(c.width, c.height, c.keep_width), c.scale, 2e-6f)
            << c.width << " x " << c.height << (c.keep_width ? " keeping the width" : "");
    }
    // The desktop's framing leaves the marks' sizes exactly as they are.
    EXPECT_EQ(framing_scale(1024, 768, false), 1.0f);
}

}  // namespace
