#pragma once

#include <CL/cl.h>

#include <map>
#include <string>
#include <vector>

#include "math/matrix.h"
#include "render/capabilities.h"
#include "render/fbo/binding.h"
#include "render/vertex.h"

// FreeType's library record (FT_Library points to one); only freetype.cpp
// needs FreeType's headers.
struct FT_LibraryRec_;

namespace Quarn {

namespace Shading {
class ShaderProgram;
}

// Immediate-mode drawing: the face being filled and the values new vertices take.
struct ImmediateState {
    int face_size = -1;  // vertices per face; -1 outside begin/end
    int count = 0;       // vertices of the current face so far
    bool stripped = false;
    Vertex face[4];
    Vec3f normal{0.0f, 0.0f, 1.0f};
    Vec4f texcoord{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4f tangent{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4f color{1.0f, 1.0f, 1.0f, 1.0f};
    // Finished faces not yet drawn, as separate faces of `pending_face_size`
    // vertices (quads already split into triangles); only grouped drawing
    // holds any.
    std::vector<Vertex> pending;
    int pending_face_size = 0;
    // FaceHolds alive in the library's current life; while any, held faces
    // stay held across end(). Quarn::deinit and context_lost set it to 0 and
    // count one more life, so that a hold from before lets go of nothing.
    int holds = 0;
    unsigned hold_life = 0;
    // The width lines drawn in immediate mode get.
    float line_width = 1.0f;
};

// Everything the library keeps process-wide. Quarn::init fills it and Quarn::deinit empties it;
// outside that span every container is empty, so stray calls find nothing instead of freed state.
// Immediate mode is the exception: one set for the whole process, which a restart of the library
// leaves as it was (the current colour, an open begin), but for the faces it holds and its holds,
// which are the context's.
struct LibraryState {
    // What the current GL offers, as Quarn::init decided it.
    Capabilities capabilities;

    // Null where the build has no FreeType.
    FT_LibraryRec_* freetype = nullptr;

    // Built-in programs by name, owned.
    std::map<std::string, Shading::ShaderProgram*> builtin_programs;

    int opencl_platform_count = 0;
    std::vector<cl_platform_id> opencl_platforms;

    std::vector<FBO::FramebufferBinding> read_stack;
    std::vector<FBO::FramebufferBinding> write_stack;
    FBO::FramebufferBinding current_read;
    FBO::FramebufferBinding current_write;

    Shading::ShaderProgram* current_program = nullptr;
    Vec4i current_viewport{0, 0, -1, -1};

    ImmediateState immediate;

    // Where capabilities.kept_stream_buffer holds: the vertex array and
    // buffer that records drawn straight from memory go through, made at the
    // first such draw and deleted by Quarn::deinit.
    GLuint stream_vertex_array = 0;
    GLuint stream_buffer = 0;
};

LibraryState& library();

}  // namespace Quarn
