#pragma once

#include "math/matrix.h"

// Drawing without building an object: each face goes to the current program
// as soon as its last vertex arrives. Where the GL pays dearly for every draw
// (Capabilities::grouped_immediate), the finished faces of a group are held
// and drawn together instead: at end(), and before the library changes any
// state they were made under (see draw_pending_faces). A FaceHold lets them
// wait across groups too. They stay separate primitives, so the picture is
// the same either way.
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

// Depth writes on or off (glDepthMask) for what is drawn from here on; on at
// start.
void set_depth_write(bool on);

// How what is drawn from here on mixes with what the target holds.
enum class Blending {
    off,       // replaces it; as at start
    alpha,     // over it by the source's alpha: src * a + dst * (1 - a)
    additive,  // added to it, weighted by the source's alpha: src * a + dst
};
void set_blending(Blending mode);

// Draws the faces held back by grouped drawing, if any, with the current
// program. The library calls it itself before the program, one of its
// uniforms, the line width, depth writes, blending, the viewport or a
// framebuffer binding changes, and before it draws an object or copies
// between framebuffers. A caller calls it before a GL call of its own that
// draws, clears, reads pixels or changes state while faces may be held.
void draw_pending_faces();

// While a hold lives, with grouped drawing, end() leaves the finished faces
// held, so that those of consecutive groups go as one draw; they are drawn at
// the next change listed at draw_pending_faces, and at the latest when the
// hold ends. Holds nest: the end of an inner one draws everything held, and
// the outer one goes on holding. Without grouped drawing nothing is held.
//
// A swap presents the window's own framebuffer (FBO::bind_write(nullptr),
// the binding at start), and the swap is the window's, which this library
// cannot see: so faces for that framebuffer are drawn at end() even while a
// hold lives, and every group ended before a swap is in the frame it shows.
// Faces held for a framebuffer object wait as above; a swap shows nothing of
// that object, and showing it takes a binding or a copy of this library,
// which draws them first. End a hold before presenting all the same: a raw
// blit, like any GL call of the caller's own, finds only what was drawn.
//
// Quarn::deinit draws what is held, while its context is still current;
// context_lost drops it, as the GL it was meant for is gone. Both end every
// hold, so that nothing holds in the library's next life, and a hold made
// before lets go of nothing when it ends.
class FaceHold {
public:
    FaceHold();
    ~FaceHold();
    FaceHold(const FaceHold&) = delete;
    FaceHold& operator=(const FaceHold&) = delete;

private:
    // The library's life the hold began in (ImmediateState::hold_life).
    unsigned life_;
};

}  // namespace Quarn
