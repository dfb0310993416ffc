#pragma once

#include "math/matrix.h"

// Drawing without building an object: each face goes to the current program
// as soon as its last vertex arrives. Where the GL pays dearly for every draw
// (Capabilities::grouped_immediate), the finished faces of a group are held
// and drawn together instead: at end(), and before the current program, one
// of its uniforms or the line width changes. They stay separate primitives,
// so the picture is the same either way.
//
// Lines (faces of 2) reach the GL as lines::LinePlan shapes them: cut at the
// near plane where the GL would drop them, and as quads facing the screen
// where they are wider than the GL draws lines.
namespace Quarn {

// Starts a group of faces of 1 to 4 vertices; stripped faces share vertices with the previous one.
void begin(int vertices_per_face, bool stripped);
// The colour of the vertices that follow; it persists across begin/end.
void color(float r, float g, float b, float a);
void color(const Vec3f& rgb);
void vertex(float x, float y, float z, float w);
void vertex(const Vec3f& xyz);
// Closes the group; the vertices of an incomplete face are dropped.
void end();

// The width in pixels of the lines drawn from here on, through immediate mode
// and from objects' buffers alike; 1 at start. It persists across begin/end
// and restarts of the library, as glLineWidth's does.
void set_line_width(float pixels);

// Draws the faces held back by grouped drawing, if any, with the current
// program; the rendering library calls it before that program, one of its
// uniforms, the line width, the viewport or a framebuffer binding changes,
// and before it draws an object or copies between framebuffers.
void draw_pending_faces();

// With grouped drawing, lets the faces of consecutive groups go as one draw:
// while on, end() leaves held faces held, so that they are drawn only when
// the rendering library changes state as above. The caller who turns it on
// calls draw_pending_faces() before it changes GL state itself (blending,
// depth writes, a raw framebuffer binding) or reads pixels. Turning it off
// draws what is held. Off at start; without grouped drawing nothing is held.
void hold_faces_across_groups(bool hold);

}  // namespace Quarn
