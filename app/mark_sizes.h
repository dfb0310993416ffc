#pragma once

#include <string>

// How big the scene's marks are drawn. The sizes the scene is made of are
// logical pixels, a screen's at 100 %: the points of the joints, the node
// markers, the tip and the goal, 100 pixels wide at unit distance from the
// eye, and the bones, 3 pixels wide. A window drawing `scale` of its own
// pixels to a logical one draws each of them `scale` times as many. Lines
// one pixel wide (the grid, the gizmos, the goal's guides) are not marks:
// they stay one pixel of the window, sharp at any scale.
struct MarkSizes {
    // Width of the bones' lines, in the window's pixels.
    float bone_width;
    // The points program's eye-space code, which sizes every point.
    std::string point_size_code;
};

// The marks for `scale` window pixels to a logical pixel (pixel_scale(),
// times framing_scale() where the framing shrinks the scene). Scale 1 gives
// exactly the sizes and code of an unscaled window; a scale that is not a
// positive number is taken as 1.
MarkSizes mark_sizes(float scale);
