#pragma once

// The camera's vertical field of view, in degrees, for a view of width x
// height pixels: 45 degrees. With `keep_width`, a view narrower than 4 : 3
// (a phone held upright) widens it instead, so that the view spans across
// what 45 degrees span at 4 : 3 and the scene framed for the desktop window
// stays on screen; it stops at 170 degrees, reached only below 1 : 20. An
// empty view gets 45.
float vertical_field_of_view(int width, int height, bool keep_width);

// How large the scene is drawn at that field of view against the desktop's
// 45 degrees: 1, or below 1 where a narrow view widens it. Marks drawn at a
// pixel size shrink by as much, so that a phone shows the desktop's picture,
// smaller, rather than dots grown over the arm.
float framing_scale(int width, int height, bool keep_width);
