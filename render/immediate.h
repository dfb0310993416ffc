#pragma once

#include "math/matrix.h"

// Drawing without building an object: each face goes to the current program as soon as its last
// vertex arrives.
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

#ifdef IK_WEB
// NOTE: WebGL 2 on a software rasterizer pays for every draw call, and a
// gizmo arc is 30 faces. The web build draws the finished faces of a group
// together: at end(), and before the current program or any of its uniforms
// changes. Faces stay separate primitives, so the picture is the same.
void draw_pending_faces();
#endif

}  // namespace Quarn
