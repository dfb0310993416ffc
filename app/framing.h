#pragma once

// The camera's vertical field of view, in degrees, for a view of width x
// height pixels: 45 degrees. With `keep_width`, a view narrower than 4 : 3
// (a phone held upright) widens it instead, so that the view spans across
// what 45 degrees span at 4 : 3 and the scene framed for the desktop window
// stays on screen; it stops at 170 degrees, reached only below 1 : 20. An
// empty view gets 45.
float vertical_field_of_view(int width, int height, bool keep_width);
